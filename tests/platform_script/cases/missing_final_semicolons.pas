// expect: 3
function GetValue: String;
begin
  Result := 1;
  Result := Result + 2
end

// error: Line 4, column 18: type mismatch: True is not a number
function GetValue: String;
begin
  Result := True + 1
end;

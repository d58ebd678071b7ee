// error: Line 4, column 19: type mismatch: 'abc' is not a number
function GetValue: String;
begin
  Result := 'abc' * 2
end;

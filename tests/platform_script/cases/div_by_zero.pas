// error: Line 4, column 16: division by zero
function GetValue: String;
begin
  Result := 10 div (2 - 2)
end;

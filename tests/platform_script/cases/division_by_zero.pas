// error: Line 6, column 16: division by zero
function GetValue: String;
var days: Integer;
begin
  days := 0;
  Result := 10 / days
end;

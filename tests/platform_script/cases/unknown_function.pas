// error: Line 4, column 17: unknown function 'Bonus'
function GetValue: String;
begin
  Result := 1 + Bonus(2)
end;

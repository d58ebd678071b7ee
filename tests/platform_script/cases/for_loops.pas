// expect: 55 54321 3 0
function GetValue: String;
var i, n, total: Integer;
    digits: String;
begin
  total := 0;
  for i := 1 to 10 do total := total + i;
  digits := '';
  for i := 5 downto 1 do digits := digits + IntToStr(i);
  n := 3;
  total := total * 0;
  for i := 1 to n do
  begin
    n := 100;            // the bounds are taken once, at the start
    total := total + 1
  end;
  Result := '55 ' + digits + ' ' + IntToStr(total);
  total := 0;
  for i := 5 to 1 do total := total + 1;   // runs no time
  Result := Result + ' ' + IntToStr(total)
end;

// expect: 64 1
function GetValue: String;
var x, y: Integer;
begin
  x := 1;
  while x < 50 do x := x * 2;
  y := 10;
  repeat
    y := y - 3
  until y < 3;
  Result := IntToStr(x) + ' ' + IntToStr(y)
end;

// expect: 3 1 3.5 -3 -1 4
function GetValue: String;
begin
  Result := IntToStr(7 div 2) + ' ' + IntToStr(7 mod 2) + ' ' + FloatToStr(7 / 2) + ' ' +
    IntToStr(-7 div 2) + ' ' + IntToStr(-7 mod 2) + ' ' + FloatToStr(8 / 2)
end;

// set: A01=2600
// set: A02=12.5
// set: B01=E
// set: B02=202405
// expect: 100 E 202405 2612.5
function GetValue: String;
begin
  Result := FloatToStr(A01 / 26) + ' ' + B01 + ' ' + IntToStr(B02) + ' ' + FloatToStr(A01 + A02)
end;

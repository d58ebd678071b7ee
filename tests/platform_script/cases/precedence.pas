// expect: 14 20 3 4 4 2 4 4 1 -5
// * / div mod and bind tighter than + - or xor; one level runs left to right;
// a leading minus belongs to the first term.
function GetValue: String;
begin
  Result := IntToStr(2 + 3 * 4) + ' ' + IntToStr((2 + 3) * 4) + ' ' + IntToStr(10 - 4 - 3) + ' ' +
    IntToStr(2 * 9 div 4) + ' ' + IntToStr(17 mod 5 * 2) + ' ' + FloatToStr(100 / 10 / 5) + ' ' +
    IntToStr(-2 * 3 + 10) + ' ' + IntToStr(4 or 2 and 1) + ' ' + IntToStr(3 xor 1 * 2) + ' ' +
    IntToStr(-2 - 3);
end;

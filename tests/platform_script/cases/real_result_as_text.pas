// expect: 86.6666666666667
// A real stored into a String result prints with up to 15 significant digits.
function GetValue: String;
begin
  Result := 260 / 3
end;

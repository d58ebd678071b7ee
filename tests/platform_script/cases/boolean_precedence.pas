// expect: False True True True
// not binds tighter than and, and tighter than or, comparisons loosest.
function GetValue: String;
var a, b, c, d: String;
begin
  a := not False and False;
  b := True or False and False;
  c := 1 + 2 = 3;
  d := (1 < 2) and (3 < 4);
  Result := a + ' ' + b + ' ' + c + ' ' + d
end;

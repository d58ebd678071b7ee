// error: Line 5, column 18: expected 'then' but found '<'
// "and" binds tighter than "<": 1 < 2 and 3 < 4 reads as 1 < (2 and 3) < 4.
function GetValue: String;
begin
  if 1 < 2 and 3 < 4 then Result := 'yes'
end;

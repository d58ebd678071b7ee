// error: Line 4, column 13: 'Copy' takes 2 to 3 arguments, not 4
function GetValue: String;
begin
  Result := Copy('abc', 1, 2, 3)
end;

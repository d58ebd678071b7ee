// error: Line 4, column 12: expected 'then' but found 'Result'
function GetValue: String;
begin
  if 1 > 0 Result := 'x'
end;

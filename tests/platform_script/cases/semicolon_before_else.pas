// error: Line 4, column 32: ';' is not allowed before 'else'
function GetValue: String;
begin
  if 1 > 0 then Result := 'a'; else Result := 'b'
end;

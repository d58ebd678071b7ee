// error: Line 4, column 17: unexpected character '?'
function GetValue: String;
begin
  Result := 1 + ? 
end;

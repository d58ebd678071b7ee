// error: Line 4, column 6: type mismatch: the condition 'maybe' is not True or False
function GetValue: String;
begin
  if 'maybe' then Result := 'yes'
end;

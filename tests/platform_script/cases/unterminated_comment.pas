// error: Line 4, column 3: comment not closed: '}' missing
function GetValue: String;
begin
  { Result := 1
end;

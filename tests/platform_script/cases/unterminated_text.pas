// error: Line 4, column 13: text not closed: closing quote missing
function GetValue: String;
begin
  Result := 'abc
end;

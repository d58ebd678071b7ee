// error: Line 5, column 3: expected ';' but found 'Result'
function GetValue: String;
begin
  Result := 1
  Result := 2
end;

// set: A01=2600
// error: Line 5, column 24: unknown identifier 'BASICX'
function GetValue: String;
begin
  Result := A01 / 26 + BASICX
end;

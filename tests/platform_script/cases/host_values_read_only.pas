// set: A01=2600
// error: Line 5, column 3: cannot assign to 'A01': only variables declared in the script can be assigned
function GetValue: String;
begin
  A01 := 5;
  Result := A01
end;

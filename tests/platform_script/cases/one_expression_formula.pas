// expect: 200
function GetValue: String; 
begin 
Result := 2600.00 / 26 * 2
end;

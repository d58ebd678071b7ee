// set: B01=E
// expect: end of month
function GetValue: String;
begin
  case B01 of
    'M': Result := 'mid month';
    'E', 'X': Result := 'end of month';
    '1'..'6': Result := 'weekly'
  end
end;

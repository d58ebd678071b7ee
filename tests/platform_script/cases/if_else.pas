// expect: b c nested
function GetValue: String;
var x: Integer;
begin
  x := 5;
  if x > 10 then Result := 'a' else Result := 'b';
  if x = 5 then
  begin
    Result := Result + ' ';
    Result := Result + 'c'
  end;
  if x > 0 then
    if x > 100 then Result := Result + ' big'
    else Result := Result + ' nested'   // else belongs to the nearest if
end;

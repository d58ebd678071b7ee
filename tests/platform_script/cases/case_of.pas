// expect: one few few many-list other negative
function Name(n: Integer): String;
begin
  case n of
    1: Result := 'one';
    2..5: Result := 'few';
    7, 9, 11: Result := 'many-list';
    -3: Result := 'negative';
  else
    Result := 'other'
  end
end;

function GetValue: String;
begin
  Result := Name(1) + ' ' + Name(2) + ' ' + Name(5) + ' ' + Name(9) + ' ' + Name(6) + ' ' + Name(-3)
end;

// expect: 15|105|7.5|100|2|4|12.5|3.5|True
function GetValue: String;
var i: Integer;
    s: String;
    v: Variant;
begin
  Result := '10' + 5;                          // numeric text with a number adds
  Result := Result + '|' + ('10' + '5');       // two texts join
  Result := Result + '|' + FloatToStr(5 + '2.5');
  i := '100';
  Result := Result + '|' + IntToStr(i);
  i := 2.5;                                     // reals round half to even
  Result := Result + '|' + IntToStr(i);
  i := 3.5;
  Result := Result + '|' + IntToStr(i);
  s := 12.5;
  Result := Result + '|' + s;
  v := 7;
  v := v / 2;                                   // "/" always gives a real
  Result := Result + '|' + FloatToStr(v);
  s := '9' < 10;                                // compared as numbers
  Result := Result + '|' + s
end;

// expect: 4 13 early
function FirstOver(limit: Integer): Integer;
var i: Integer;
begin
  for i := 1 to 100 do
    if i * i > limit then Exit(i);
  Result := -1
end;

function OddSum: Integer;
var i: Integer;
begin
  Result := 0;
  for i := 1 to 100 do
  begin
    if i mod 2 = 0 then Continue;
    if i > 7 then Break;
    Result := Result + i       // 1 + 3 + 5 + 7 = 16 ... minus 3 below
  end;
  Result := Result - 3
end;

function GetValue: String;
begin
  Result := IntToStr(FirstOver(10)) + ' ' + IntToStr(OddSum) + ' ';
  if True then
  begin
    Result := Result + 'early';
    Exit
  end;
  Result := 'not reached'
end;

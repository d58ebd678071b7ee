// set: A01=3250
// set: A02=8
// set: A03=26
// expect: 1375.5
// An advance formula: a var section and a body with a loop, as stored for an
// advance code.
function GetValue: String;
var
  DayRate, Amount, Cap: Real;
  Day, Worked: Integer;
begin
  DayRate := A01 / A03;
  Amount := 0;
  Worked := 0;
  for Day := 1 to A03 do
  begin
    if Day mod 7 = 0 then Continue;          // rest days earn nothing
    Worked := Worked + 1;
    if Worked <= A02 then
      Amount := Amount + DayRate
    else
      Amount := Amount + DayRate * 0.2
  end;
  Cap := A01 * 0.5;
  if Amount > Cap then Amount := Cap;
  case Worked of
    0: Amount := 0;
    1..5: Amount := Amount * 0.9;
  else
    Amount := Amount + 0.5
  end;
  Result := FormatFloat('0.##', Amount)
end;

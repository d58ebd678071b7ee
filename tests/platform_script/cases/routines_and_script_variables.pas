// expect: 2600 2860 P
var Total: Currency;

procedure AddTo(amount: Currency);
begin
  Total := Total + amount
end;

function Percent(base: Real; rate: Real): Real;
begin
  Percent := base * rate / 100      // the function's name holds its value
end;

const Code = 'P';

function GetValue: String;
begin
  AddTo(2000);
  AddTo(600);
  Result := FloatToStr(Total) + ' ' + FloatToStr(Total + Percent(Total, 10)) + ' ' + Code
end;

// expect: it's A|B 1500 255
{ a brace comment
  over two lines }
function GetValue: String; (* a parenthesis-star comment *)
begin
  // text with a doubled quote, character codes and a hex number
  Result := 'it''s' + ' ' + #65 + '|' + #$42 + ' ' + FloatToStr(1.5e3) + ' ' + IntToStr($FF)
end;

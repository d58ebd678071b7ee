// error: Line 7, column 12: Formula stopped: text longer than 1000000 characters
function GetValue: String;
var s: String;
begin
  s := 'x';
  while True do
    s := s + s
end;

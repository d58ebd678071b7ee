// error: Line 5, column 17: Formula stopped: more than 1000000 steps
// A loop that never ends is stopped by the step budget.
function GetValue: String;
begin
  while True do ;
end;

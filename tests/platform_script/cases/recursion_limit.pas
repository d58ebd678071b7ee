// error: Line 5, column 13: Formula stopped: calls nested deeper than 256
// A routine that calls itself without end is stopped at the call limit.
function Down(n: Integer): Integer;
begin
  Result := Down(n + 1)
end;

function GetValue: String;
begin
  Result := Down(1)
end;

// set: A01=2600
// expect: 2700
FUNCTION GETVALUE: STRING;
VAR Total: INTEGER;
BEGIN
  total := a01;
  IF TOTAL > 0 THEN tOtAl := ToTaL + 100;
  result := INTTOSTR(total)
End;

; Traffic light from four timers and the flasher: the set-up of traffic.cde.
; Load it with File > Load All, or run it: zendrell-run traffic.prg
[Zendrell]
Port=LPT2
Debug=0
Outputs=0
Inputs=1
Label1=Night switch
Label2=
Label3=
Label4=
Label5=
Label6=Red
Label7=Amber
Label8=Green
Label9=
Label10=
Label11=
Label12=
Label13=
INLabel=$0080FFFF
OUTLabel=$0080FFFF
Timer1=5000
Timer2=1000
Timer3=5000
Timer4=2000
Flash=500
Counter1=0
Counter2=0
Counter3=0
Counter4=0
Event1=
Event2=
Event3=
Event4=
Event5=
Program=traffic.cde
Sound=

[Dates]
Date1=01/06/2026    12:00
Date2=01/06/2026    12:00
Date3=01/06/2026    12:00
Date4=01/06/2026    12:00
Date5=01/06/2026    12:00
Date6=01/06/2026    12:00
Date7=01/06/2026    12:00
Date8=01/06/2026    12:00

[Daily]
Time1=00:00
Time2=00:00
Time3=00:00
Time4=00:00
Time5=00:00
Time6=00:00
Time7=00:00
Time8=00:00

[OnFor]
Time1=1
Time2=1
Time3=1
Time4=1
Time5=1
Time6=1
Time7=1
Time8=1
Date1Off=01/06/2026    12:00
Date2Off=01/06/2026    12:00
Date3Off=01/06/2026    12:00
Date4Off=01/06/2026    12:00
Date5Off=01/06/2026    12:00
Date6Off=01/06/2026    12:00
Date7Off=01/06/2026    12:00
Date8Off=01/06/2026    12:00

[Extended]
Date1=0
Date2=0
Date3=0
Date4=0
Date5=0
Date6=0
Date7=0
Date8=0

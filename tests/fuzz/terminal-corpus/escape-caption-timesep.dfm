object Form1: TForm
  Width = 320
  Height = 80
  Caption = 'T'#27']0;PWNED'#7#155'2J'
  object Horolan1: THorolan
    Left = 8
    Top = 8
    TimeSep = #27'[2J'#13#10#127
  end
end

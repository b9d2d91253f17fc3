object Form1: TForm
  Left = 0
  Top = 0
  Width = 320
  Height = 80
  Caption = 'Clock'
  object Horolan1: THorolan
    Left = 8
    Top = 8
    Width = 138
    Height = 13
    TimeSep = ':'
  end
end

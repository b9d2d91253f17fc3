object Form1: TForm
  Left = 10
  Top = -4
  Width = 320
  Height = 80
  Caption = 'It''s '#9'time' +
    ' now'
  Color = clWindow
  object Horolan1: THorolan
    Left = 8
    Top = 8
    Width = 120
    Height = 13
    Cursor = crHandPoint
    Hint = 'the time'
    DateFmtUK = False
    Font.Color = clRed
    Font.Height = -20
    Font.Name = 'Arial'
    Font.Style = [fsBold, fsItalic]
    ShowDate = False
    TimeFmt24hr = True
    TimeSep = ''
    Visible = False
  end
  object Horolan2: THorolan
    TimeSep = ' h '
  end
end

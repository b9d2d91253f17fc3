object Form1: TForm
  Left = -2147483648
  Top = 2147483647
  Width = 2147483647
  Height = 100000
  Caption = #133#155#157#27'P'
  object Horolan1: THorolan
    Left = 2147483647
    Top = -8
    Width = 100000
    Height = -13
    Font.Height = -2147483648
    TimeSep = #0#8#9#155
  end
end

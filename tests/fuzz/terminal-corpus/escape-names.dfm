object Form1[31m: TForm
  Caption = 'x'
  object Ho]8;;http://xrolan1: THorolan
  end
end

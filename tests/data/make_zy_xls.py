#!/usr/bin/python3
# Makes zy.xls, the .xls fixture of the employee import tests, with xlwt (Debian: python3-xlwt).
# Run once: /usr/bin/python3 make_zy_xls.py. The file is committed; the tests do not need xlwt.
#
# Sheet 1 "职员": the 14 employee headings (one with blanks around it), then two employees with
# a date cell, a date under a Chinese date format, a phone number stored as a number, texts with
# a quote, and an entirely empty row between them. Sheet 2 must not be read.
import datetime
import os
import xlwt

HEADINGS = ["职员编号", " 职员姓名 ", "助记码", "性别", "部门编号", "出生日期", "手机号", "入职日期",
            "身份证号", "学历", "籍贯", "住址", "银行帐号", "备注"]

book = xlwt.Workbook(encoding="utf-8")
sheet = book.add_sheet("职员")
iso = xlwt.easyxf(num_format_str="yyyy-mm-dd")
chinese = xlwt.easyxf(num_format_str='yyyy"年"m"月"d"日"')

for c, h in enumerate(HEADINGS):
    sheet.write(0, c, h)

row = ["E001", "张三", None, "男", "01", None, 13800138000, "2020-3-1",
       "110101199005170011", "本科", "北京", "北京市海淀区", "6222020200012345678", "O'Neil"]
for c, v in enumerate(row):
    if v is not None:
        sheet.write(1, c, v)
sheet.write(1, 5, datetime.date(1990, 5, 17), iso)

# Row 3 stays empty.
row = ["E002", "李四", "LS", "女", None, None, "13900139000", None, None, None, None, None, None, None]
for c, v in enumerate(row):
    if v is not None:
        sheet.write(3, c, v)
sheet.write(3, 5, datetime.date(1988, 1, 2), chinese)
sheet.write(3, 7, 2.5)  # a number where a date belongs: the import names it

other = book.add_sheet("其他")
other.write(0, 0, "不是职员")

book.save(os.path.join(os.path.dirname(os.path.abspath(__file__)), "zy.xls"))

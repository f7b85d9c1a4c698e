#!/usr/bin/python3
"""Opens a generated book in two real readers and checks what they see.

usage: check_book.py SCENARIO BOOK.xlsx WORKDIR
openpyxl checks values, types and formatting; LibreOffice (headless, with its own
profile under WORKDIR) converts every sheet to CSV, which must succeed and show values.
"""
import csv
import datetime
import glob
import os
import subprocess
import sys
import warnings
import zipfile
from xml.etree import ElementTree

import openpyxl

failures = []
BOOK = ""
WORKDIR = ""


def expect(what, got, want):
    if got != want:
        failures.append(f"{what}: got {got!r}, want {want!r}")


def soffice(convert_to, book, out, workdir):
    """Runs a headless LibreOffice conversion with a profile of its own; the files written."""
    profile = os.path.join(workdir, "lo-profile")
    os.makedirs(out, exist_ok=True)
    cmd = ["soffice", "--headless", "--norestore", f"-env:UserInstallation=file://{profile}",
           "--convert-to", convert_to, "--outdir", out, book]
    # LibreOffice now and then aborts at start-up when many instances start at once (a loaded CI
    # machine); a crash before any file was written is tried again, a real refusal is not.
    for attempt in range(3):
        run = subprocess.run(cmd, capture_output=True, text=True, timeout=180)
        files = sorted(glob.glob(os.path.join(out, "*")))
        crashed = run.returncode < 0 or run.returncode >= 128 or "Fatal exception" in run.stdout + run.stderr
        if files or not crashed:
            break
    if run.returncode != 0 or not files:
        failures.append(f"LibreOffice conversion failed: {run.returncode} {run.stdout} {run.stderr}")
        return []
    return files


def libreoffice_csv(book, workdir, sheet_count):
    # One CSV per sheet; the filter options name UTF-8 and ask for every sheet (-1).
    files = soffice('csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,false,false,false,-1', book,
                    os.path.join(workdir, "csv"), workdir)
    if not files:
        return {}
    sheets = {}
    for f in files:
        with open(f, encoding="utf-8", newline="") as fp:
            sheets[os.path.basename(f)] = list(csv.reader(fp))
    if sheet_count > 1 and len(files) != sheet_count:
        failures.append(f"LibreOffice wrote {len(files)} CSV files for {sheet_count} sheets")
    return sheets


def first_csv(sheets, wb):
    name = os.path.splitext(os.path.basename(BOOK))[0] + "-" + wb.sheetnames[0] + ".csv"
    if name in sheets:
        return sheets[name]
    return sheets[sorted(sheets)[0]] if len(sheets) == 1 else []


def typing(wb, sheets):
    ws = wb.worksheets[0]
    want = {
        "A1": 123, "A2": 1234.5, "A3": "1,23", "A4": 7, "A5": "12345678901234567890",
        "A6": "123", "A8": datetime.datetime(2024, 2, 29), "A9": "2023/2/29",
        "A10": datetime.datetime(1900, 3, 1), "A13": 0.5,
    }
    for ref, value in want.items():
        expect(f"{ref} value", ws[ref].value, value)
    expect("A1 type", ws["A1"].data_type, "n")
    expect("A3 type", ws["A3"].data_type, "s")
    expect("A7 formula", ws["A7"].value, "=SUM(A1:A2)")
    expect("A10 is a date", ws["A10"].is_date, True)
    expect("A12 is a time", ws["A12"].is_date, True)
    expect("A13 format", ws["A13"].number_format, "0%")
    expect("A2 kept decimals", ws["A2"].number_format, "General")
    # Day fractions are written with six decimals: exact to the second.
    v = ws["A11"].value
    expect("A11 date-time", v.replace(microsecond=0) + datetime.timedelta(seconds=round(v.microsecond / 1e6))
           if isinstance(v, datetime.datetime) else v, datetime.datetime(2024, 1, 5, 9, 30))
    # 25:30 is one day and 1:30: serial 1.0625, which readers show as 1 January 1900 1:30.
    expect("A12 elapsed", ws["A12"].value, datetime.datetime(1900, 1, 1, 1, 30))
    rows = first_csv(sheets, wb)
    expect("LibreOffice A1", rows[0][0] if rows else None, "123")
    expect("LibreOffice A3", rows[2][0] if len(rows) > 2 else None, "1,23")
    expect("LibreOffice A7 result", rows[6][0] if len(rows) > 6 else None, "1357.5")


def styles(wb, sheets):
    ws = wb["Styled"]
    expect("sheet names", wb.sheetnames, ["Styled", "Second & more"])
    a1, b1 = ws["A1"], ws["B1"]
    expect("A1 bold", a1.font.b, True)
    expect("A1 colour", a1.font.color.rgb if a1.font.color else None, "FF0000FF")
    expect("B1 same font", (b1.font.b, b1.font.color.rgb if b1.font.color else None), (True, "FF0000FF"))
    expect("A2 fill", (ws["A2"].fill.fill_type, ws["A2"].fill.fgColor.rgb), ("solid", "FFFFFF00"))
    expect("A3 border", (ws["A3"].border.left.style, ws["A3"].border.bottom.style), ("thin", "double"))
    expect("A3 border colour", ws["A3"].border.left.color.rgb if ws["A3"].border.left.color else None, "FFFF0000")
    expect("A4 format", ws["A4"].number_format, "#,###,##0.00 ")
    expect("A5 format", ws["A5"].number_format, "yyyy\"年\"m\"月\"d\"日\";@")
    expect("A6 alignment", (ws["A6"].alignment.horizontal, ws["A6"].alignment.vertical), ("center", "center"))
    expect("A6 wrap", ws["A6"].alignment.wrap_text, True)
    expect("merges", [str(r) for r in ws.merged_cells.ranges], ["C1:D2"])
    expect("column A width", ws.column_dimensions["A"].width, 30.625)
    expect("row 2 height", ws.row_dimensions[2].height, 20.0)
    expect("A4 value", ws["A4"].value, 1234.5)
    rows = first_csv(sheets, wb)
    expect("LibreOffice A1", rows[0][0] if rows else None, "blue bold")


def empty(wb, sheets):
    expect("sheet names", wb.sheetnames, ["Sheet1", "Sheet2", "Sheet3"])


def large(wb, sheets):
    ws = wb.worksheets[0]
    expect("last row", ws.max_row, 2000)
    expect("A2000", ws["A2000"].value, 2000)
    expect("B1999", ws["B1999"].value, "text 1999")
    awkward = "=1+1 <b>&amp; \"q\"\r\nnext  line "
    expect("C1500 as put", (ws["C1500"].value, ws["C1500"].data_type), (awkward, "s"))
    rows = first_csv(sheets, wb)
    expect("LibreOffice rows", len(rows), 2000)
    expect("LibreOffice B1999 C1500", (rows[1998][1], rows[1499][2]) if len(rows) == 2000 else None,
           ("text 1999", awkward.replace("\r\n", "\n")))


def features(wb, sheets):
    expect("sheet names", wb.sheetnames, ["売上", "隠し"])
    ws = wb["売上"]
    expect("hidden sheet", wb["隠し"].sheet_state, "hidden")
    expect("A1 text", ws["A1"].value, "日本語の文字列")
    expect("A2 rich text", ws["A2"].value, "普通太字赤")
    expect("frozen", ws.freeze_panes, "B2")
    expect("tab colour", ws.sheet_properties.tabColor.rgb if ws.sheet_properties.tabColor else None, "FF00FF00")
    expect("zoom", ws.sheet_view.zoomScale, 150)
    expect("orientation", ws.page_setup.orientation, "landscape")
    expect("paper", ws.page_setup.paperSize, 8)
    expect("protected", ws.protection.sheet, True)
    expect("B3 unlocked", ws["B3"].protection.locked, False)
    expect("B4 rotation", ws["B4"].alignment.textRotation, 135)
    expect("B5 gradient", (ws["B5"].fill.tagname, ws["B5"].fill.stop[0].color.rgb), ("gradientFill", "FFFF0000"))
    expect("B6 diagonal", ws["B6"].border.diagonalUp, True)
    expect("B7 strike", ws["B7"].font.strike, True)
    expect("B8 font", ws["B8"].font.name, "ＭＳ Ｐ明朝")
    expect("row break", [b.id for b in ws.row_breaks.brk], [10])
    rows = first_csv(sheets, wb)
    expect("LibreOffice A1", rows[0][0] if rows else None, "日本語の文字列")


def links(wb, sheets):
    from openpyxl.utils.protection import hash_password
    ws = wb["Links"]
    expect("A1 link", ws["A1"].hyperlink.target if ws["A1"].hyperlink else None, "https://example.com/a?b=1&c=2")
    expect("A2 mail", ws["A2"].hyperlink.target if ws["A2"].hyperlink else None, "mailto:someone@example.com")
    expect("A3 place", ws["A3"].hyperlink.location if ws["A3"].hyperlink else None, "'Other ''s'!B2")
    a4 = ws["A4"].hyperlink
    expect("A4 book", (a4.target, a4.location) if a4 else None, ("other.xlsx", "'Data'!C3:D4"))
    expect("A1 link look", ws["A1"].font.u, "single")
    header, footer = ws.oddHeader, ws.oddFooter
    expect("header left", header.left.text, "&Z&F && more")
    expect("header left font", (header.left.font, header.left.size, header.left.color), ("ＭＳ Ｐ明朝,太字 斜体", 14, "FF0000"))
    expect("header center", header.center.text, "&A")
    expect("header right", header.right.text, "&P / &N")
    expect("footer left", footer.left.text, "&D &T")
    expect("footer left font", (footer.left.font, footer.left.size), ("ＭＳ Ｐゴシック,標準", 11))
    expect("footer right", footer.right.text, "&A&P")
    expect("protected", ws.protection.sheet, True)
    expect("protection hash", int(ws.protection.password, 16), int(hash_password("Secret-16chars.."), 16))
    with zipfile.ZipFile(BOOK) as z:
        sharing = ElementTree.fromstring(z.read("xl/workbook.xml")).find(
            "{http://schemas.openxmlformats.org/spreadsheetml/2006/main}fileSharing")
        text = b"".join(z.read(n) for n in z.namelist())
    expect("write reservation", None if sharing is None else (sharing.get("userName"), int(sharing.get("reservationPassword"), 16)),
           ("作成者", int(hash_password("w"), 16)))
    expect("no password text", (b"Secret-16chars" in text, b"Secret" in text), (False, False))
    rows = first_csv(sheets, wb)
    expect("LibreOffice A1", rows[0][0] if rows else None, "home")


def objects(wb, sheets):
    ws = wb["Objects"]
    tables = {t.displayName: t for t in ws.tables.values()}
    expect("tables", sorted(tables), ["テーブル1", "テーブル2"])
    t1 = tables.get("テーブル1")
    if t1 is not None:
        expect("table 1", (t1.ref, t1.tableStyleInfo.name, [c.name for c in t1.tableColumns]),
               ("A1:C4", "TableStyleMedium2", ["名前", "値", "名前2"]))
    t2 = tables.get("テーブル2")
    if t2 is not None:
        expect("table 2", (t2.ref, t2.tableStyleInfo.name, [c.name for c in t2.tableColumns]),
               ("E1:F3", "TableStyleLight9", ["列1", "2024"]))
    expect("F1 header made text", ws["F1"].value, "2024")
    rules = [(str(v.sqref), v.type, v.operator, v.formula1, v.formula2) for v in ws.data_validations.dataValidation]
    expect("validations", rules, [
        ("H1:H5", "list", None, '"赤,青,""黄"""', None),
        ("I1:I5", "whole", None, "1", "10"),
        ("J1", "decimal", "greaterThanOrEqual", "0.5", None),
        ("K1:K3", "date", None, "45292", "45657"),
        ("L1", "time", None, "0.375", "0.75"),
    ])
    bars = [(str(cf.sqref), [(r.type, r.dataBar.color.rgb) for r in cf.rules]) for cf in ws.conditional_formatting]
    expect("data bars", bars, [("B2:B4", [("dataBar", "FF638EC6")]), ("M1:M9", [("dataBar", "FFFF0000")])])
    with zipfile.ZipFile(BOOK) as z:
        sheet = z.read("xl/worksheets/sheet1.xml").decode("utf-8")
    spark = ElementTree.fromstring(sheet).find(".//{http://schemas.microsoft.com/office/spreadsheetml/2009/9/main}sparklineGroups")
    found = [] if spark is None else [
        (g.get("type"), [(s[0].text, s[1].text) for s in g.iter("{http://schemas.microsoft.com/office/spreadsheetml/2009/9/main}sparkline")])
        for g in spark]
    expect("sparklines", found, [(None, [("'Objects'!B2:B4", "B5")]), ("column", [("'Objects'!A2:C2", "D2")])])
    rows = first_csv(sheets, wb)
    expect("LibreOffice B2", rows[1][1] if len(rows) > 1 else None, "1")


def template(wb, sheets):
    expect("sheet names", wb.sheetnames, ["Form", "Other", "Copy"])
    ws = wb["Form"]
    for ref, want in {"A1": "氏名", "B1": "山田", "B2": 250, "B3": "=B2*2", "C1": "keep", "D1": "new text",
                      "D2": datetime.datetime(2024, 3, 4), "A5": "青", "C5": "=B2+1"}.items():
        expect(f"Form {ref}", ws[ref].value, want)
    expect("B2 kept its template format", (ws["B2"].font.b, ws["B2"].font.color.rgb if ws["B2"].font.color else None),
           (True, "FFFF0000"))
    expect("C1 kept its fill", ws["C1"].fill.fgColor.rgb, "FFFFFF00")
    expect("A5 formatted", ws["A5"].font.color.rgb if ws["A5"].font.color else None, "FF0000FF")
    copy = wb["Copy"]
    expect("Copy cells", (copy["A1"].value, copy["B1"].value, copy["B2"].value, copy["B3"].value),
           ("氏名", "copy", 100, "=B2*2"))
    expect("Other A1", wb["Other"]["A1"].value, "other")
    values = openpyxl.load_workbook(BOOK, data_only=True)["Form"]
    expect("C5 value", values["C5"].value, 251)
    with zipfile.ZipFile(BOOK) as z:
        expect("no calculation chain", [n for n in z.namelist() if "calcChain" in n], [])
    form = next((rows for name, rows in sheets.items() if name.endswith("-Form.csv")), [])
    expect("LibreOffice B3 recalculated", form[2][1] if len(form) > 2 else None, "500")
    expect("LibreOffice B1", form[0][1] if form else None, "山田")
    copied = next((rows for name, rows in sheets.items() if name.endswith("-Copy.csv")), [])
    expect("LibreOffice Copy B3", copied[2][1] if len(copied) > 2 else None, "200")


CHART_KINDS = ["lineChart", "line3DChart", "barChart", "bar3DChart", "bar3DChart", "bar3DChart", "bar3DChart",
               "barChart", "bar3DChart", "bar3DChart", "bar3DChart", "bar3DChart", "areaChart", "area3DChart", "pieChart",
               "pie3DChart", "scatterChart", "surface3DChart", "stockChart", "doughnutChart", "radarChart"]


def chart_title(chart):
    try:
        return "".join(r.t for p in chart.title.tx.rich.p for r in (p.r or []))
    except AttributeError:
        return None


def charts(wb, sheets):
    ws = wb["Charts"]
    found = ws._charts
    expect("chart count", len(found), len(CHART_KINDS))
    for i, (chart, kind) in enumerate(zip(found, CHART_KINDS)):
        expect(f"chart {i + 1} kind", chart.tagname, kind)
        expect(f"chart {i + 1} title", chart_title(chart), f"グラフ{i + 1}")
        expect(f"chart {i + 1} series", len(chart.series), 3 if kind == "stockChart" else 2)
    bar = found[2]
    expect("bar series", [(s.tx.strRef.f, s.val.numRef.f) for s in bar.series],
           [("'Charts'!$B$1", "'Charts'!$B$2:$B$6"), ("'Charts'!$C$1", "'Charts'!$C$2:$C$6")])
    expect("bar categories", bar.series[0].cat.strRef.f if bar.series[0].cat.strRef else None, "'Charts'!$A$2:$A$6")
    expect("bar direction and gap", (bar.barDir, bar.gapWidth), ("col", 80))
    expect("cone shape", found[5].shape, "cone")
    expect("horizontal", found[7].barDir, "bar")
    expect("bar legend", bar.legend.position if bar.legend else None, "b")
    expect("bar axis", (bar.y_axis.scaling.max, bar.y_axis.scaling.min, bar.y_axis.majorUnit), (100.0, 0.0, 25.0))
    expect("line trend line", found[0].series[0].trendline.trendlineType if found[0].series[0].trendline else None, "log")
    c = "{http://schemas.openxmlformats.org/drawingml/2006/chart}"
    with zipfile.ZipFile(BOOK) as z:
        view = ElementTree.fromstring(z.read("xl/charts/chart2.xml")).find(f"{c}chart/{c}view3D")
        style = ElementTree.fromstring(z.read("xl/charts/chart3.xml")).find(f"{c}style")
    expect("3D view", None if view is None else [(child.tag[len(c):], child.get("val")) for child in view],
           [("rotX", "30"), ("rotY", "40"), ("depthPercent", "150"), ("rAngAx", "0"), ("perspective", "30")])
    expect("bar style", None if style is None else style.get("val"), "26")
    expect("pie labels", found[14].dataLabels.showPercent if found[14].dataLabels else None, True)
    expect("no legend", found[20].legend, None)
    anchor = bar.anchor
    expect("bar anchor", (anchor._from.col, anchor._from.row, anchor.to.col, anchor.to.row), (4, 0, 10, 12))
    rows = first_csv(sheets, wb)
    expect("LibreOffice B2", rows[1][1] if len(rows) > 1 else None, "10")


def notes(wb, sheets):
    ws = wb["Notes"]
    expect("A1 comment", (ws["A1"].comment.text, ws["A1"].comment.author) if ws["A1"].comment else None,
           ("作成者:\n一行目\n二行目", "作成者"))
    expect("C3 comment", ws["C3"].comment.text if ws["C3"].comment else None, "作成者:\n<&>")
    with zipfile.ZipFile(BOOK) as z:
        names = z.namelist()
        vml = z.read("xl/drawings/vmlDrawing1.vml").decode("utf-8") if "xl/drawings/vmlDrawing1.vml" in names else ""
        drawing = z.read("xl/drawings/drawing1.xml").decode("utf-8") if "xl/drawings/drawing1.xml" in names else ""
        props = [z.read(n).decode("utf-8") for n in sorted(names) if n.startswith("xl/ctrlProps/")]
    objects = [o for o in ("Note", "Radio", "Spin", "Scroll", "Drop", "List", "GBox") if f'ObjectType="{o}"' in vml]
    expect("VML objects", objects, ["Note", "Radio", "Spin", "Scroll", "Drop", "List", "GBox"])
    expect("control properties", [p.split('objectType="')[1].split('"')[0] for p in props],
           ["Radio", "Spin", "Scroll", "Drop", "List", "GBox"])
    expect("shapes", [g for g in ("rect", "ellipse", "heart", "star5", "flowChartProcess") if f'prst="{g}"' in drawing],
           ["rect", "ellipse", "heart", "star5", "flowChartProcess"])
    expect("shape name", "楕円 " in drawing, True)
    rows = first_csv(sheets, wb)
    expect("LibreOffice A1", rows[0][0] if rows else None, "note")


def opens(wb, sheets):
    """Nothing but opening cleanly in both readers."""


def libreoffice_pdf_images(book, workdir):
    """Converts the book to PDF in LibreOffice; the number of pictures the PDF holds."""
    files = soffice("pdf", book, os.path.join(workdir, "pdf"), workdir)
    if not files:
        return 0
    with open(files[0], "rb") as fp:
        return fp.read().count(b"/Subtype/Image")


def distinct_media(book):
    with zipfile.ZipFile(book) as z:
        return len({z.read(n) for n in z.namelist() if n.startswith("xl/media/")})


def anchors(ws):
    return sorted((im.anchor._from.col, im.anchor._from.row, im.format.lower()) for im in ws._images)


def pictures(wb, sheets):
    """One picture of each kind on the first sheet, a linked one, and a background on the second."""
    expect("pictures", anchors(wb.worksheets[0]),
           [(0, 0, "jpeg"), (1, 1, "png"), (2, 2, "gif"), (3, 3, "bmp"), (4, 4, "tiff"), (5, 5, "jpeg")])
    expect("pictures of the second sheet", anchors(wb.worksheets[1]), [(1, 2, "png")])
    expect("LibreOffice pictures", libreoffice_pdf_images(BOOK, WORKDIR) >= distinct_media(BOOK), True)


def thumbnails(wb, sheets):
    """A thumbnail in column B of every row, each in the row it belongs to."""
    ws = wb.worksheets[0]
    expect("thumbnail anchors", [a[:2] for a in anchors(ws)], [(1, r) for r in range(ws.max_row)])
    expect("thumbnails are JPEGs", {a[2] for a in anchors(ws)}, {"jpeg"})
    expect("LibreOffice pictures", libreoffice_pdf_images(BOOK, WORKDIR) >= distinct_media(BOOK), True)


SCENARIOS = {"opens": opens, "charts": charts, "notes": notes, "template": template, "links": links, "objects": objects, "features": features, "typing": typing,
             "styles": styles, "empty": empty, "large": large, "pictures": pictures, "thumbnails": thumbnails}


# Children of a worksheet and of a style sheet in the order the file format fixes;
# stricter readers repair a part whose children stand in another order.
ORDERS = {
    "worksheet": ["sheetPr", "dimension", "sheetViews", "sheetFormatPr", "cols", "sheetData", "sheetProtection",
                  "autoFilter", "mergeCells", "conditionalFormatting", "dataValidations", "hyperlinks", "printOptions", "pageMargins",
                  "pageSetup", "headerFooter", "rowBreaks", "colBreaks", "drawing", "legacyDrawing", "picture",
                  "AlternateContent", "tableParts", "extLst"],
    "styleSheet": ["numFmts", "fonts", "fills", "borders", "cellStyleXfs", "cellXfs", "cellStyles", "dxfs",
                   "tableStyles"],
    "workbook": ["fileVersion", "fileSharing", "workbookPr", "workbookProtection", "bookViews", "sheets",
                 "definedNames", "calcPr", "extLst"],
}


def local(tag):
    return tag.rsplit("}", 1)[-1]


def check_order(name, root):
    order = ORDERS.get(local(root.tag))
    if order is None:
        return
    children = [local(child.tag) for child in root]
    unknown = [c for c in children if c not in order]
    if unknown:
        failures.append(f"{name}: unexpected children {unknown}")
        return
    positions = [order.index(c) for c in children]
    if positions != sorted(positions):
        failures.append(f"{name}: children out of order {children}")


def well_formed(book):
    """Every XML part must parse on its own, with its children in order."""
    with zipfile.ZipFile(book) as z:
        for name in z.namelist():
            if name.endswith((".xml", ".rels")):
                try:
                    check_order(name, ElementTree.fromstring(z.read(name)))
                except ElementTree.ParseError as e:
                    failures.append(f"{name} is not well-formed XML: {e}")


def main():
    global BOOK, WORKDIR
    if sys.argv[1] == "convert":
        # check_book.py convert BOOK OUTDIR WORKDIR: the book saved again by LibreOffice.
        files = soffice("xlsx", sys.argv[2], sys.argv[3], sys.argv[4])
        for f in failures:
            print(f)
        return 0 if files else 1
    scenario, book, workdir = sys.argv[1:4]
    BOOK = book
    WORKDIR = workdir
    with warnings.catch_warnings():
        warnings.simplefilter("error")
        # openpyxl keeps no worksheet extensions (sparklines, newer data bars) and says so.
        warnings.filterwarnings("ignore", message=".*extension is not supported.*")
        try:
            wb = openpyxl.load_workbook(book)
        except Exception as e:  # a warning is a repair the reader had to make
            print(f"openpyxl could not read {book}: {e}")
            return 1
    well_formed(book)
    sheets = libreoffice_csv(book, workdir, len(wb.sheetnames))
    SCENARIOS[scenario](wb, sheets)
    for f in failures:
        print(f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())

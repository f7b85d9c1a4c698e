// The fixed parts: content types, relationships, document properties and the workbook.
#include "workbook/package_writer.h"

#include "workbook/book_sheets.h"

#include <cstdio>

namespace {

// Returned as a std::string so that callers can append literals to it with +.
std::string decl() { return BKT_XML_DECLARATION; }

// Gives every part a content type, either by its full name or by its extension. Images, drawings
// and the parts of charts, comments and controls add their own entries through the helper
// functions, so the drawing plan has to be ready before this is called.
std::string content_types(const bkt_package& package)
{
    XLS_BOOK* book = package.book;
    std::string x = decl();
    x += "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">";
    x += bkt_image_content_types(package);
    x += "<Override PartName=\"/xl/theme/theme1.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.theme+xml\"/>"
         "<Override PartName=\"/xl/styles.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/>"
         "<Default Extension=\"bin\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.printerSettings\"/>"
         "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
         "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
         "<Override PartName=\"/xl/workbook.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
         "<Override PartName=\"/docProps/app.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.extended-properties+xml\"/>";
    // The final mark is tested in three places: here, in package_rels() and in
    // bkt_write_fixed_parts(). They must agree, or the package would name a part it does not hold
    // or hold one that nothing names.
    if (book->final_mark == XLS_FLAG_ON) {
        x += "<Override PartName=\"/docProps/custom.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.custom-properties+xml\"/>";
    }
    x += bkt_drawing_content_types(package);
    x += bkt_object_content_types(package);
    for (const bkt_sheet& sheet : book->model->sheets) {
        // Tables are named by their own number, not by their position in the sheet.
        for (const bkt_table& t : sheet.tables) {
            x += "<Override PartName=\"/xl/tables/table" + std::to_string(t.number) +
                 ".xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.table+xml\"/>";
        }
    }
    // Sheet parts are numbered from 1 by position, the same numbers that workbook_rels() uses in
    // its targets.
    for (size_t i = 1; i <= book->model->sheets.size(); ++i) {
        x += "<Override PartName=\"/xl/worksheets/sheet" + std::to_string(i) +
             ".xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>";
    }
    x += "<Override PartName=\"/xl/sharedStrings.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml\"/>"
         "<Override PartName=\"/docProps/core.xml\" ContentType=\"application/vnd.openxmlformats-package.core-properties+xml\"/></Types>";
    return x;
}

std::string package_rels(const bkt_package& package)
{
    std::string custom;
    // Fetched before the other entries because its presence decides the id of the custom
    // properties.
    std::string thumbnail = bkt_thumbnail_part(package);
    if (package.book->final_mark == XLS_FLAG_ON) {
        // Ids must be unique within the part. rId1 to rId3 are fixed below and a thumbnail takes
        // rId4, so the custom properties get rId5 beside a thumbnail and rId4 without one.
        custom = std::string("<Relationship Id=\"rId") + (thumbnail.empty() ? "4" : "5") +
                 "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/custom-properties\" Target=\"docProps/custom.xml\"/>";
    }
    if (!thumbnail.empty()) {
        custom += "<Relationship Id=\"rId4\" Type=\"http://schemas.openxmlformats.org/package/2006/relationships/metadata/thumbnail\" Target=\"" +
                  thumbnail + "\"/>";
    }
    return decl() +
           "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">" + custom +
           "<Relationship Id=\"rId3\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/extended-properties\" Target=\"docProps/app.xml\"/>"
           "<Relationship Id=\"rId2\" Type=\"http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties\" Target=\"docProps/core.xml\"/>"
           "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>";
}

std::string app_properties(const bkt_package& package)
{
    XLS_BOOK* book = package.book;
    // The count appears twice, as the number of worksheets and as the size of the title vector.
    // The loop below has to write exactly that many titles.
    std::string n = std::to_string(book->model->sheets.size());
    std::string x = decl();
    x += "<Properties xmlns=\"http://schemas.openxmlformats.org/officeDocument/2006/extended-properties\" "
         "xmlns:vt=\"http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes\">"
         "<Application>Microsoft Excel</Application><DocSecurity>0</DocSecurity><ScaleCrop>false</ScaleCrop>"
         "<HeadingPairs><vt:vector size=\"2\" baseType=\"variant\"><vt:variant><vt:lpstr>ワークシート</vt:lpstr></vt:variant>"
         "<vt:variant><vt:i4>" + n + "</vt:i4></vt:variant></vt:vector></HeadingPairs>"
         "<TitlesOfParts><vt:vector size=\"" + n + "\" baseType=\"lpstr\">";
    for (size_t i = 1; i <= book->model->sheets.size(); ++i) {
        x += "<vt:lpstr>Sheet" + std::to_string(i) + "</vt:lpstr>";
    }
    x += "</vt:vector></TitlesOfParts>";
    // The manager element is left out when the text is empty, while the company element is written
    // in either case.
    if (book->manager[0] != '\0') {
        x += "<Manager>" + bkt_xml_escape(book->manager, 1) + "</Manager>";
    }
    x += "<Company>" + bkt_xml_escape(book->company, 1) +
         "</Company><LinksUpToDate>false</LinksUpToDate><SharedDoc>false</SharedDoc>"
         "<HyperlinksChanged>false</HyperlinksChanged><AppVersion>16.0000</AppVersion></Properties>";
    return x;
}

std::string core_properties(const bkt_package& package)
{
    XLS_BOOK* book = package.book;
    std::string optional;
    // Writes an element only for a text that is not empty, and escapes it on the way. The value is
    // read at once, so it must be a terminated string and not null.
    auto add = [&](const char* tag, const char* value) {
        if (value[0] != '\0') {
            optional += std::string("<") + tag + ">" + bkt_xml_escape(value, 1) + "</" + tag + ">";
        }
    };
    add("dc:title", book->title);
    add("dc:subject", book->subject);
    add("cp:keywords", book->keywords);
    add("dc:description", book->description);
    // Escaped once and used twice, as the creator and as the last person to modify the book.
    std::string creator = bkt_xml_escape(book->creator, 1);
    // Both times take the same stamp, so a book shows as unmodified since its creation. The stamp
    // goes in as it stands and must already have the W3CDTF form that the type attribute
    // announces.
    return decl() +
           "<cp:coreProperties xmlns:cp=\"http://schemas.openxmlformats.org/package/2006/metadata/core-properties\" "
           "xmlns:dc=\"http://purl.org/dc/elements/1.1/\" xmlns:dcterms=\"http://purl.org/dc/terms/\" "
           "xmlns:dcmitype=\"http://purl.org/dc/dcmitype/\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">" +
           optional + "<dc:creator>" + creator + "</dc:creator><cp:lastModifiedBy>" + creator +
           "</cp:lastModifiedBy><dcterms:created xsi:type=\"dcterms:W3CDTF\">" + package.stamp +
           "</dcterms:created><dcterms:modified xsi:type=\"dcterms:W3CDTF\">" + package.stamp +
           "</dcterms:modified></cp:coreProperties>";
}

// Holds the single property that marks the book as final. Ids of custom properties start at 2,
// since 0 and 1 are reserved.
std::string custom_properties()
{
    return decl() +
           "<Properties xmlns=\"http://schemas.openxmlformats.org/officeDocument/2006/custom-properties\" "
           "xmlns:vt=\"http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes\">"
           "<property fmtid=\"{D5CDD505-2E9C-101B-9397-08002B2CF9AE}\" pid=\"2\" name=\"_MarkAsFinal\">"
           "<vt:bool>true</vt:bool></property></Properties>";
}

// Sheet k gets rId k, the id that workbook_part() writes for it. The theme, styles and shared
// strings follow after the last sheet: with three sheets they have rId4, rId5 and rId6. A further
// relationship needs an id above n + 3.
std::string workbook_rels(const bkt_package& package)
{
    size_t n = package.book->model->sheets.size();
    std::string x = decl() + "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
    // Counts down to 1 and ends when i reaches 0, before the unsigned index could wrap around. The
    // order of the entries has no meaning, only their ids have.
    for (size_t i = n; i >= 1; --i) {
        std::string k = std::to_string(i);
        x += "<Relationship Id=\"rId" + k +
             "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
             "Target=\"worksheets/sheet" + k + ".xml\"/>";
    }
    x += "<Relationship Id=\"rId" + std::to_string(n + 3) +
         "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings\" Target=\"sharedStrings.xml\"/>"
         "<Relationship Id=\"rId" + std::to_string(n + 2) +
         "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles\" Target=\"styles.xml\"/>"
         "<Relationship Id=\"rId" + std::to_string(n + 1) +
         "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/theme\" Target=\"theme/theme1.xml\"/>"
         "</Relationships>";
    return x;
}

std::string workbook_part(const bkt_package& package)
{
    XLS_BOOK* book = package.book;
    const auto& sheets = book->model->sheets;
    // Used for the first tab in view and the active tab alike, so that the book does not open on a
    // hidden sheet. Both attributes count from 0, unlike sheetId.
    int first = bkt_first_visible_sheet(*book->model);
    // The text takes about 140 characters, and two indexes of ten digits still fit. It also opens
    // the sheets element, which is closed after the loop below.
    char view[256];
    std::snprintf(view, sizeof view,
                  "<bookViews><workbookView xWindow=\"%d\" yWindow=\"%d\" windowWidth=\"%d\" windowHeight=\"%d\" "
                  "firstSheet=\"%d\" activeTab=\"%d\"/></bookViews><sheets>",
                  10, 10, 18000, 10000, first, first);
    std::string x = decl();
    x += "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
         "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
         "<fileVersion appName=\"xl\" lastEdited=\"4\" lowestEdited=\"4\" rupBuild=\"4506\"/>";
    // The schema fixes the order of the workbook's children, so this element has to stand between
    // fileVersion and workbookPr. The password value is inserted as stored and must already be in
    // the form the attribute takes.
    if (!book->model->write_password.empty()) {
        x += "<fileSharing userName=\"" + bkt_xml_escape(book->creator, 1) + "\" reservationPassword=\"" +
             book->model->write_password + "\"/>";
    }
    x += "<workbookPr ";
    x += book->backup == XLS_FLAG_ON ? "backupFile=\"1\"" : "";
    x += " defaultThemeVersion=\"124226\"/>";
    x += view;
    for (size_t i = 0; i < sheets.size(); ++i) {
        // Position from 1 gives both the sheetId and the relationship id, so the second sheet has
        // sheetId 2 and rId2.
        std::string k = std::to_string(i + 1);
        x += "<sheet name=\"" + bkt_xml_escape(sheets[i].name, 1) + "\" sheetId=\"" + k + "\" r:id=\"rId" + k + "\"" +
             (bkt_sheet_written_hidden(*book->model, static_cast<int>(i)) ? " state=\"hidden\"" : "") + "/>";
    }
    x += "</sheets><calcPr calcId=\"";
    // The recalc flag has no attribute of its own here; it only picks one of two calcId values.
    x += book->recalc == XLS_FLAG_ON ? "145621" : "114210";
    x += "\"/></workbook>";
    return x;
}

}  // namespace

// Each step runs only while rc is 0, so the first failure stops the rest and is what the caller
// gets. The parts before it have been written by then.
int bkt_write_fixed_parts(bkt_package& package)
{
    int rc = bkt_write_part(package, "[Content_Types].xml", content_types(package));
    if (rc == 0) rc = bkt_write_part(package, "_rels/.rels", package_rels(package));
    if (rc == 0) rc = bkt_write_part(package, "docProps/app.xml", app_properties(package));
    if (rc == 0) rc = bkt_write_part(package, "docProps/core.xml", core_properties(package));
    // The body is fixed text, so only the flag decides here, as it did for the content type and
    // the relationship.
    if (rc == 0 && package.book->final_mark == XLS_FLAG_ON) {
        rc = bkt_write_part(package, "docProps/custom.xml", custom_properties());
    }
    if (rc == 0) rc = bkt_write_part(package, "xl/_rels/workbook.xml.rels", workbook_rels(package));
    if (rc == 0) rc = bkt_write_part(package, "xl/theme/theme1.xml", std::string(decl()) + bkt_theme_text());
    // The styles, and the shared strings further down, are only entered in the list of parts here;
    // this function writes no content for them. The place of these lines sets their place in the
    // list, the styles ahead of the workbook and the shared strings behind it.
    if (rc == 0) package.parts.push_back("xl/styles.xml");
    if (rc == 0) rc = bkt_write_part(package, "xl/workbook.xml", workbook_part(package));
    if (rc == 0) package.parts.push_back("xl/sharedStrings.xml");
    return rc;
}

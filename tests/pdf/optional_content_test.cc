// A layer of the program's own drawing joins the cover's layers beside the
// groups of its pages, on; content marked with it is named in the page's
// /Properties, and the file declares the version layers came with.
#include <gtest/gtest.h>

#include <qpdf/QPDFPageDocumentHelper.hh>

#include "pdf/page_importer.h"
#include "pdf/sheet_writer.h"

namespace quarvel::pdf {
namespace {

std::vector<std::string> Names(QPDFObjectHandle list) {
  std::vector<std::string> out;
  for (int i = 0; list.isArray() && i < list.getArrayNItems(); ++i) {
    out.push_back(list.getArrayItem(i).getKey("/Name").getUTF8Value());
  }
  return out;
}

TEST(OptionalContent, OwnLayersJoinThePagesLayersOn) {
  SheetWriter sheet;
  PageImporter importer(sheet.document());
  QPDF& doc = sheet.document();
  // A placed page's group, off as it prints.
  QPDFObjectHandle art = doc.makeIndirectObject(QPDFObjectHandle::parse("<< /Type /OCG /Name (art) >>"));
  importer.layers().Add(art, false);

  QPDFObjectHandle guides = importer.layers().NewGroup("안내선");
  QPDFObjectHandle p = doc.getRoot().getKey("/OCProperties");
  EXPECT_EQ(Names(p.getKey("/OCGs")), (std::vector<std::string>{"art", "안내선"}));
  EXPECT_EQ(Names(p.getKey("/D").getKey("/Order")), (std::vector<std::string>{"art", "안내선"}));
  EXPECT_EQ(Names(p.getKey("/D").getKey("/ON")), (std::vector<std::string>{"안내선"}));
  EXPECT_EQ(Names(p.getKey("/D").getKey("/OFF")), (std::vector<std::string>{"art"}));

  // Marked twice on one page: one name in its /Properties.
  sheet.AddPage(100, 100);
  sheet.BeginOptionalContent(guides);
  sheet.Line(0, 0, 10, 10);
  sheet.EndOptionalContent();
  sheet.BeginOptionalContent(guides);
  sheet.EndOptionalContent();
  auto bytes = sheet.Serialise();
  ASSERT_TRUE(bytes.ok()) << bytes.error().message();
  QPDF back;
  back.processMemoryFile("written", bytes->data(), bytes->size());
  EXPECT_GE(back.getPDFVersion(), "1.5");
  auto page = QPDFPageDocumentHelper(back).getAllPages().at(0).getObjectHandle();
  QPDFObjectHandle props = page.getKey("/Resources").getKey("/Properties");
  ASSERT_EQ(props.getKeys().size(), 1u);
  const std::string name = *props.getKeys().begin();
  EXPECT_EQ(props.getKey(name).getKey("/Name").getUTF8Value(), "안내선");
  auto data = page.getKey("/Contents").getStreamData();
  const std::string content(reinterpret_cast<const char*>(data->getBuffer()), data->getSize());
  const std::string marked = "/OC " + name + " BDC\n";
  ASSERT_EQ(content.find(marked), 0u) << content;
  EXPECT_LT(content.find(" l S"), content.find("EMC"));
  EXPECT_NE(content.find(marked, 1), std::string::npos);
}

}  // namespace
}  // namespace quarvel::pdf

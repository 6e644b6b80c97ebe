/*
 * Fills a QTextDocument from GitHub Markdown, then restyles it with the theme's font, sizes and
 * colours. Blocks outside tables are styled first, then tables cell by cell, and quotes are boxed
 * last. Each block takes its size, line height and weight from a type scale, chosen by heading
 * level, table, code or quote. Top margins are zero, so the gap after a block comes from its
 * bottom margin alone.
 */
#include "changelog/markdown_style.h"

#include <QFont>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextList>
#include <QTextTable>

#include <algorithm>
#include <utility>
#include <vector>

namespace meridale {

namespace {

// One role of the type scale: size and line height in pixels, and the weight.
struct TextRole {
  double size;
  double lineHeight;
  int weight;
};

// The theme's type scale by role.
constexpr TextRole kDisplaySmall{36, 44, QFont::Normal};
constexpr TextRole kTitleMedium{16, 24, QFont::Medium};
constexpr TextRole kTitleSmall{14, 20, QFont::Medium};
constexpr TextRole kBodyMedium{14, 20, QFont::Normal};
constexpr TextRole kBodySmall{12, 16, QFont::Normal};

// Paragraphs: body-medium, line height 1.8, light.
constexpr TextRole kParagraph{14, 14 * 1.8, QFont::Light};

constexpr double kBlockSpacing = 16;
constexpr double kQuotePadding = 16;

// Levels 2 and 3 have sizes of their own: 30 px on a 60 px line, and 24 px on a 43.2 px line.
// Level 6 falls to the default; 0, which means no heading, is filtered out by styleBlock.
TextRole headingRole(int level) {
  switch (level) {
    case 1:
      return kDisplaySmall;
    case 2:
      return {30, 30 * 2.0, kDisplaySmall.weight};
    case 3:
      return {24, 24 * 1.8, kDisplaySmall.weight};
    case 4:
      return kTitleMedium;
    case 5:
      return kTitleSmall;
    default:
      return kBodySmall;
  }
}

bool isQuote(const QTextBlock& block) {
  // A missing property reads as 0, so an ordinary block is not a quote. Nested quotes have higher
  // levels and count as well.
  return block.blockFormat().intProperty(QTextFormat::BlockQuoteLevel) > 0;
}

bool isCode(const QTextBlock& block) {
  const QTextBlockFormat format = block.blockFormat();
  // Any one of these marks is enough, as a code block need not carry all of them.
  return format.hasProperty(QTextFormat::BlockCodeFence) ||
         format.hasProperty(QTextFormat::BlockCodeLanguage) || format.nonBreakableLines();
}

bool inTable(const QTextBlock& block) {
  // Looks at the innermost frame only. Outside a table that is the root or another plain frame,
  // and the cast gives null.
  return qobject_cast<QTextTable*>(QTextCursor(block).currentFrame()) != nullptr;
}

// Styles every fragment of the block in its role; emphasis, links and code keep their marks.
void styleBlock(QTextDocument& document, const QTextBlock& block, const MarkdownStyleSheet& style,
                bool tableCell, bool tableHead = false) {
  const int level = block.blockFormat().headingLevel();
  const bool code = isCode(block);
  TextRole role = kParagraph;
  // A heading keeps its heading role even inside a quote or a cell. List items outside quotes stay
  // in the paragraph role.
  if (level > 0) {
    role = headingRole(level);
  } else if (tableCell || code || isQuote(block)) {
    role = kBodyMedium;
  }

  QTextCursor cursor(&document);
  QTextBlockFormat blockFormat = block.blockFormat();
  blockFormat.setLineHeight(role.lineHeight, QTextBlockFormat::FixedHeight);
  blockFormat.setTopMargin(0);
  blockFormat.setBottomMargin(tableCell ? 0 : kBlockSpacing);
  // The box that boxQuotes adds later brings its own padding, so the quote's indent would come on
  // top of it.
  if (isQuote(block)) {
    blockFormat.setLeftMargin(0);
    blockFormat.setRightMargin(0);
  }
  // Items sit close together and only the last has the full gap: three items get 4, 4 and 16.
  if (QTextList* list = block.textList()) {
    const bool last = list->itemNumber(block) == list->count() - 1;
    blockFormat.setBottomMargin(last ? kBlockSpacing : 4);
  }
  cursor.setPosition(block.position());
  cursor.setBlockFormat(blockFormat);

  for (auto it = block.begin(); !it.atEnd(); ++it) {
    const QTextFragment fragment = it.fragment();
    if (!fragment.isValid()) continue;
    QTextCharFormat format = fragment.charFormat();
    // Read before the weight is overwritten below, or the emphasis would be lost.
    const bool strong = format.fontWeight() >= QFont::DemiBold;
    const bool fixed = code || format.fontFixedPitch();
    // A relative or point size left in the format would compete with the pixel size set next.
    format.clearProperty(QTextFormat::FontSizeAdjustment);
    format.clearProperty(QTextFormat::FontPointSize);
    format.setProperty(QTextFormat::FontPixelSize, static_cast<int>(role.size));
    // Headings and table heads take one weight throughout, so strong text inside them does not
    // stand out.
    if (level > 0 || tableHead) {
      format.setFontWeight(role.weight);
    } else {
      format.setFontWeight(strong ? QFont::Bold : role.weight);
    }
    if (!fixed) format.setFontFamilies(QStringList{style.fontFamily});
    // An anchor without an address is only a target, so it is not coloured as a link.
    if (format.isAnchor() && !format.anchorHref().isEmpty()) {
      format.setForeground(style.primary);
      format.setFontUnderline(true);
      format.setUnderlineColor(style.primary);
    }
    cursor.setPosition(fragment.position());
    cursor.setPosition(fragment.position() + fragment.length(), QTextCursor::KeepAnchor);
    cursor.setCharFormat(format);
  }
}

// Every cell in body-medium; the head row too, in the same weight.
void styleTables(QTextDocument& document, QTextFrame* frame, const MarkdownStyleSheet& style) {
  for (QTextFrame* child : frame->childFrames()) {
    if (auto* table = qobject_cast<QTextTable*>(child)) {
      // The first row counts as the head even if the format names no header rows.
      const int headRows = std::max(1, table->format().headerRowCount());
      // The reader leaves an empty paragraph before the first cell's text; it would push that
      // cell's text a line down.
      const QTextTableCell first = table->cellAt(0, 0);
      QTextCursor start = first.firstCursorPosition();
      // The empty block goes only if another block follows within the same cell. In a cell that is
      // empty altogether, the next block belongs to another cell, and deleting would reach past
      // the cell's end.
      if (first.isValid() && start.block().text().isEmpty() && start.block().next().isValid() &&
          start.block().next().position() <= first.lastCursorPosition().position()) {
        start.deleteChar();
      }
      for (int row = 0; row < table->rows(); ++row) {
        for (int column = 0; column < table->columns(); ++column) {
          const QTextTableCell cell = table->cellAt(row, column);
          if (!cell.isValid()) continue;
          for (QTextBlock block = cell.firstCursorPosition().block();
               block.isValid() && block.position() <= cell.lastCursorPosition().position();
               block = block.next()) {
            styleBlock(document, block, style, true, row < headRows);
          }
        }
      }
      QTextTableFormat format = table->format();
      format.setBorder(1);
      format.setBorderBrush(style.onSurface);
      format.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
      format.setBorderCollapse(true);
      format.setCellSpacing(0);
      format.setCellPadding(6);
      format.setTopMargin(0);
      format.setBottomMargin(kBlockSpacing);
      table->setFormat(format);
    }
    // Recurses into every child frame, so tables inside other frames or cells are styled too.
    styleTables(document, child, style);
  }
}

// Each run of quoted blocks goes into a frame: the padded box on the surface colour.
void boxQuotes(QTextDocument& document, const MarkdownStyleSheet& style) {
  std::vector<std::pair<int, int>> runs;
  for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
    if (!isQuote(block)) continue;
    const int start = block.position();
    QTextBlock last = block;
    while (last.next().isValid() && isQuote(last.next())) last = last.next();
    // A block's length includes its separator, so one less ends the run right after the last
    // letter: a block at 10 with five letters has length 6, and the run ends at 15.
    runs.emplace_back(start, last.position() + last.length() - 1);
    // Continues after the run; otherwise its second block would start an overlapping run.
    block = last;
  }
  QTextFrameFormat box;
  box.setBackground(style.surface);
  box.setPadding(kQuotePadding);
  box.setBorder(0);
  box.setTopMargin(0);
  box.setBottomMargin(kBlockSpacing);
  // From the end, so that the earlier positions stay where they are.
  for (auto run = runs.rbegin(); run != runs.rend(); ++run) {
    QTextCursor cursor(&document);
    cursor.setPosition(run->first);
    // insertFrame moves the selected text into the new frame, so the selection must cover the
    // whole run.
    cursor.setPosition(run->second, QTextCursor::KeepAnchor);
    QTextFrame* frame = cursor.insertFrame(box);
    // The last block in the box needs no spacing of its own: the box has it.
    if (frame != nullptr) {
      QTextCursor end = frame->lastCursorPosition();
      QTextBlockFormat format = end.blockFormat();
      format.setBottomMargin(0);
      end.setBlockFormat(format);
    }
  }
}

}  // namespace

void renderMarkdown(QTextDocument& document, const QString& markdown,
                    const MarkdownStyleSheet& style) {
  document.setMarkdown(markdown, QTextDocument::MarkdownDialectGitHub);
  document.setIndentWidth(24);
  QFont base = document.defaultFont();
  base.setFamilies(QStringList{style.fontFamily});
  base.setPixelSize(static_cast<int>(kBodyMedium.size));
  document.setDefaultFont(base);

  for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
    // Table blocks are left to styleTables, which knows whether a cell is in the head row and
    // gives cells no bottom margin.
    if (!inTable(block)) styleBlock(document, block, style, false);
  }
  styleTables(document, document.rootFrame(), style);
  // Has to follow the styling: boxQuotes clears the bottom margin of a box's last block, and
  // styleBlock would set it again.
  boxQuotes(document, style);
  // The text ends at its last line.
  QTextCursor end(&document);
  end.movePosition(QTextCursor::End);
  QTextBlockFormat last = end.blockFormat();
  last.setBottomMargin(0);
  end.setBlockFormat(last);
}

}  // namespace meridale

/*
 * Finds, reads and parses a compiled gettext catalogue (.mo) for the user's language and answers
 * lookups of singular and plural texts from it. UseUserCatalogue runs the whole path: candidate
 * languages and folders give a file, ReadFile its bytes, and Parse the entries together with the
 * plural rule from the catalogue's header. That rule is compiled once into a tree of nodes, which
 * Plural evaluates for each count to pick a form. Failures come back as an empty optional, and
 * then no translation is used.
 */
#include "text/message_catalogue.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <climits>

#include "process/whole_buffer.h"

namespace orsel {

// A plural expression as C writes it, over the one variable n.
struct PluralRule::Node {
  enum class Kind { kNumber, kVariable, kNot, kBinary, kChoice };
  Kind kind = Kind::kNumber;
  unsigned long value = 0;
  std::string op;  // of a binary node
  // Operands: kNot uses a, kBinary a and b, kChoice all three as condition, yes and no. The parser
  // builds a node only once the operands it needs exist, so Evaluate follows them without checking
  // for null.
  std::shared_ptr<const Node> a, b, c;

  // Computes as C does on unsigned long, so comparisons give 0 or 1 and n - 1 wraps round for n =
  // 0. For "n != 1", a count of 1 gives form 0 and a count of 5 gives form 1.
  unsigned long Evaluate(unsigned long n) const {
    switch (kind) {
      case Kind::kNumber:
        return value;
      case Kind::kVariable:
        return n;
      case Kind::kNot:
        return !a->Evaluate(n);
      case Kind::kChoice:
        return a->Evaluate(n) ? b->Evaluate(n) : c->Evaluate(n);
      case Kind::kBinary:
        break;
    }
    // The right side is evaluated only after || and && have had their chance to stop at the left
    // one.
    const unsigned long x = a->Evaluate(n);
    if (op == "||") return x || b->Evaluate(n);
    if (op == "&&") return x && b->Evaluate(n);
    const unsigned long y = b->Evaluate(n);
    if (op == "==") return x == y;
    if (op == "!=") return x != y;
    if (op == "<") return x < y;
    if (op == ">") return x > y;
    if (op == "<=") return x <= y;
    if (op == ">=") return x >= y;
    if (op == "+") return x + y;
    if (op == "-") return x - y;
    if (op == "*") return x * y;
    // Division by zero would be undefined and could end the program, so here and for "%" it yields
    // 0.
    if (op == "/") return y == 0 ? 0 : x / y;
    return y == 0 ? 0 : x % y;  // "%"
  }
};

namespace {

using Node = PluralRule::Node;
using NodePtr = std::shared_ptr<const Node>;

// Recursive descent, lowest precedence first; nesting is bounded so that no
// header can exhaust the stack.
class ExpressionParser {
 public:
  explicit ExpressionParser(std::string_view text) : text_(text) {}

  // Text left over after a complete expression makes the whole parse fail: "n 1" gives null, not
  // n.
  NodePtr ParseAll() {
    NodePtr node = Choice();
    Skip();
    return node && pos_ == text_.size() ? node : nullptr;
  }

 private:
  // A parenthesis costs two steps, one in Unary and one in Choice. Around a lone n, 31 nested
  // pairs reach exactly 64 and parse; 32 are refused.
  static constexpr int kMaxDepth = 64;

  void Skip() {
    while (pos_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[pos_]))) ++pos_;
  }
  // Consumes the token only on a match; on a mismatch at most white space is skipped, so callers
  // can try one token after another at the same place.
  bool Take(std::string_view token) {
    Skip();
    if (text_.substr(pos_, token.size()) != token) return false;
    // "<" must not take the first half of "<=", nor "!" of "!=".
    if (token.size() == 1 && pos_ + 1 < text_.size() && text_[pos_ + 1] == '=' &&
        (token == "<" || token == ">" || token == "!" || token == "="))
      return false;
    if ((token == "|" || token == "&") && pos_ + 1 < text_.size() && text_[pos_ + 1] == token[0])
      return false;
    pos_ += token.size();
    return true;
  }
  // Passes a missing operand on as null, which lets Level hand over its right side unchecked.
  static NodePtr Binary(std::string op, NodePtr a, NodePtr b) {
    if (!a || !b) return nullptr;
    auto node = std::make_shared<Node>();
    node->kind = Node::Kind::kBinary;
    node->op = std::move(op);
    node->a = std::move(a);
    node->b = std::move(b);
    return node;
  }

  // Both branches are parsed by Choice again, so the operator groups to the right as in C: "n==1 ?
  // 0 : n==2 ? 1 : 2" gives 1 for n = 2 and 2 for n = 5. The early returns leave depth_ raised,
  // which does no harm because a null here makes the entire parse fail.
  NodePtr Choice() {
    if (++depth_ > kMaxDepth) return nullptr;
    NodePtr condition = Level(0);
    if (condition && Take("?")) {
      NodePtr yes = Choice();
      if (!yes || !Take(":")) return nullptr;
      NodePtr no = Choice();
      if (!no) return nullptr;
      auto node = std::make_shared<Node>();
      node->kind = Node::Kind::kChoice;
      node->a = condition;
      node->b = yes;
      node->c = no;
      condition = node;
    }
    --depth_;
    return condition;
  }

  // Binary operators by precedence, lowest first.
  NodePtr Level(std::size_t level) {
    static const std::vector<std::vector<std::string_view>> kLevels = {
        {"||"}, {"&&"}, {"==", "!="}, {"<=", ">=", "<", ">"}, {"+", "-"}, {"*", "/", "%"}};
    // Past the last level only operands remain, and these bind tightest.
    if (level == kLevels.size()) return Unary();
    // Taking the tighter level first and then looping makes operators of one level group to the
    // left: "n-1-1" is (n-1)-1. In "n%10==1" the level of "==" receives n%10 as a finished left
    // side.
    NodePtr left = Level(level + 1);
    for (bool more = true; left && more;) {
      more = false;
      for (std::string_view op : kLevels[level]) {
        if (Take(op)) {
          left = Binary(std::string(op), left, Level(level + 1));
          more = true;
          break;
        }
      }
    }
    return left;
  }

  NodePtr Unary() {
    if (++depth_ > kMaxDepth) return nullptr;
    NodePtr node;
    if (Take("!")) {
      // The operand is another Unary, not a Choice, so "!n == 1" negates n alone.
      NodePtr operand = Unary();
      if (operand) {
        auto negation = std::make_shared<Node>();
        negation->kind = Node::Kind::kNot;
        negation->a = operand;
        node = negation;
      }
    } else if (Take("(")) {
      node = Choice();
      if (!Take(")")) node = nullptr;
    } else if (Take("n")) {
      auto variable = std::make_shared<Node>();
      variable->kind = Node::Kind::kVariable;
      node = variable;
    } else {
      Skip();
      std::size_t end = pos_;
      unsigned long value = 0;
      // Nine digits fit even a 32-bit unsigned long. A tenth stays unread, and as no operator
      // matches it, the parse fails instead of the value overflowing.
      while (end < text_.size() && std::isdigit(static_cast<unsigned char>(text_[end])) && end - pos_ < 9)
        value = value * 10 + static_cast<unsigned long>(text_[end++] - '0');
      // With no digit here, node stays null, which reports a missing operand such as the one after
      // "n +".
      if (end > pos_) {
        auto number = std::make_shared<Node>();
        number->value = value;
        node = number;
        pos_ = end;
      }
    }
    --depth_;
    return node;
  }

  std::string_view text_;
  std::size_t pos_ = 0;
  int depth_ = 0;
};

// The value of `key` in a header line of `header`, up to its ';' or the end
// of the line.
std::optional<std::string_view> Field(std::string_view line, std::string_view key) {
  const std::size_t at = line.find(key);
  if (at == std::string_view::npos) return std::nullopt;
  std::string_view rest = line.substr(at + key.size());
  return rest.substr(0, rest.find(';'));
}

// Needs four readable bytes at offset; callers check that first. Bytes go through uint8_t because
// a negative char would otherwise spread its sign bits over the value.
uint32_t Word(std::string_view bytes, std::size_t offset, bool bigEndian) {
  uint32_t value = 0;
  for (std::size_t i = 0; i < 4; ++i) {
    const auto byte = static_cast<uint8_t>(bytes[offset + (bigEndian ? i : 3 - i)]);
    value = (value << 8) | byte;
  }
  return value;
}

// The string a table entry at `entry` describes, NUL included in the file.
std::optional<std::string_view> TableString(std::string_view bytes, std::size_t entry, bool bigEndian) {
  // Compares by subtraction, so that a huge entry or offset from the file cannot wrap a sum past
  // the check.
  if (entry > bytes.size() || bytes.size() - entry < 8) return std::nullopt;
  const uint32_t length = Word(bytes, entry, bigEndian);
  const uint32_t offset = Word(bytes, entry + 4, bigEndian);
  // The string must leave room for its NUL: in a file of 100 bytes, offset 90 allows a length of 9
  // but not 10.
  if (offset > bytes.size() || bytes.size() - offset <= length || bytes[offset + length] != '\0')
    return std::nullopt;
  return bytes.substr(offset, length);
}

// Returns at least one part, an empty one for empty text; "a", NUL, "b" gives the two parts a and
// b.
std::vector<std::string> SplitAtNul(std::string_view text) {
  std::vector<std::string> parts;
  for (;;) {
    const std::size_t nul = text.find('\0');
    parts.emplace_back(text.substr(0, nul));
    if (nul == std::string_view::npos) return parts;
    text.remove_prefix(nul + 1);
  }
}

}  // namespace

// Without a Plural-Forms line the rule keeps its defaults and has no expression, which is no
// error; a malformed line is one. If several lines are present, the last one counts.
std::optional<PluralRule> PluralRule::FromHeader(std::string_view header) {
  PluralRule rule;
  for (std::string_view rest = header; !rest.empty();) {
    const std::size_t newline = rest.find('\n');
    const std::string_view line = rest.substr(0, newline);
    rest = newline == std::string_view::npos ? std::string_view() : rest.substr(newline + 1);
    if (line.substr(0, 13) != "Plural-Forms:") continue;
    const std::optional<std::string_view> count = Field(line, "nplurals=");
    // This cannot match inside "nplurals=", where an s stands before the equals sign.
    const std::optional<std::string_view> expression = Field(line, "plural=");
    // Two digits at most keep the number of forms below 100.
    if (!count || !expression || count->empty() || count->size() > 2) return std::nullopt;
    std::size_t forms = 0;
    for (char c : *count) {
      if (!std::isdigit(static_cast<unsigned char>(c))) return std::nullopt;
      forms = forms * 10 + static_cast<std::size_t>(c - '0');
    }
    NodePtr parsed = ExpressionParser(*expression).ParseAll();
    if (forms == 0 || !parsed) return std::nullopt;
    rule.formCount_ = forms;
    rule.expression_ = parsed;
  }
  return rule;
}

// The result may lie beyond the declared number of forms, so callers must check it before
// indexing.
std::size_t PluralRule::FormOf(unsigned long count) const {
  return expression_ ? expression_->Evaluate(count) : 0;
}

std::optional<MessageCatalogue> MessageCatalogue::Parse(std::string_view bytes) {
  if (bytes.size() < 20 || bytes.size() > kMaxFileSize) return std::nullopt;
  // Read as little-endian first: a file of the other byte order shows the same magic number with
  // its bytes reversed.
  const uint32_t magic = Word(bytes, 0, false);
  bool bigEndian = false;
  if (magic == 0xDE120495) {
    bigEndian = true;
  } else if (magic != 0x950412DE) {
    return std::nullopt;
  }
  if ((Word(bytes, 4, bigEndian) >> 16) > 1) return std::nullopt;  // major revision 0 or 1
  const uint32_t count = Word(bytes, 8, bigEndian);
  const uint32_t sources = Word(bytes, 12, bigEndian);
  const uint32_t translations = Word(bytes, 16, bigEndian);
  // Each message needs an 8-byte entry in both tables, so 160 bytes can hold at most 10. This
  // bounds the loop before anything is stored.
  if (count > bytes.size() / 16) return std::nullopt;

  MessageCatalogue catalogue;
  std::string_view header;
  // One bad entry rejects the whole file. Keys and translations are copied into the catalogue, and
  // a repeated key replaces the earlier one.
  for (uint32_t i = 0; i < count; ++i) {
    const std::optional<std::string_view> source =
        TableString(bytes, std::size_t{sources} + 8 * std::size_t{i}, bigEndian);
    const std::optional<std::string_view> translation =
        TableString(bytes, std::size_t{translations} + 8 * std::size_t{i}, bigEndian);
    if (!source || !translation) return std::nullopt;
    // The entry with the empty source text carries the catalogue's header, not a translation.
    if (source->empty()) {
      header = *translation;
      continue;
    }
    if (source->find('\x04') != std::string_view::npos) continue;  // a text in a context: none of ours
    // A plural entry is keyed by its singular.
    catalogue.entries_[std::string(source->substr(0, source->find('\0')))] = SplitAtNul(*translation);
  }
  std::optional<PluralRule> rule = PluralRule::FromHeader(header);
  if (!rule) return std::nullopt;
  catalogue.rule_ = *rule;
  return catalogue;
}

std::optional<std::string> MessageCatalogue::ReadFile(const std::string& path) {
  // O_NONBLOCK keeps a FIFO at this path from blocking the open; the fstat below then turns away
  // whatever is not a regular file, judging the file opened and not the name.
  const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return std::nullopt;
  struct stat status {};
  std::string bytes;
  if (fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_size > 0 &&
      static_cast<std::size_t>(status.st_size) <= kMaxFileSize) {
    bytes.resize(static_cast<std::size_t>(status.st_size));
    // The file may have shrunk since fstat, so only the bytes actually read are kept.
    bytes.resize(ReadFull(fd, bytes.data(), bytes.size()).bytes);
  }
  close(fd);
  if (bytes.empty()) return std::nullopt;
  return bytes;
}

std::optional<std::string> MessageCatalogue::Singular(const char* text) const {
  auto found = entries_.find(std::string_view(text));
  // An empty translation counts as none.
  if (found == entries_.end() || found->second.empty() || found->second[0].empty()) return std::nullopt;
  return found->second[0];
}

std::optional<std::string> MessageCatalogue::Plural(const char* singular, const char*,
                                                    unsigned long count) const {
  auto found = entries_.find(std::string_view(singular));
  if (found == entries_.end()) return std::nullopt;
  const std::size_t form = rule_.FormOf(count);
  // The rule and the entry can disagree, as when the rule has three forms and the entry two
  // strings, so the form is checked against both.
  if (form >= rule_.FormCount() || form >= found->second.size() || found->second[form].empty())
    return std::nullopt;
  return found->second[form];
}

std::optional<std::string> CatalogueFileOf(const std::string& language,
                                           const std::vector<std::string>& folders) {
  for (const std::string& folder : folders) {
    const std::string path = folder + "/" + language + "/LC_MESSAGES/" + kCatalogueDomain + ".mo";
    struct stat status {};
    // lstat passes over symlinks, which ReadFile would refuse to open anyway.
    if (lstat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode)) return path;
  }
  return std::nullopt;
}

std::optional<std::string> ChooseCatalogueFile(const std::vector<std::string>& folders,
                                               const LanguageEnvironment& environment) {
  // Language goes before folder: a preferred language found in the last folder wins over a lesser
  // one in the first.
  for (const std::string& language : CatalogueCandidates(environment)) {
    if (std::optional<std::string> path = CatalogueFileOf(language, folders)) return path;
  }
  return std::nullopt;
}

std::optional<LoadedCatalogue> LoadCatalogueFile(const std::string& path) {
  std::optional<std::string> bytes = MessageCatalogue::ReadFile(path);
  if (!bytes) return std::nullopt;
  std::optional<MessageCatalogue> catalogue = MessageCatalogue::Parse(*bytes);
  if (!catalogue) return std::nullopt;
  return LoadedCatalogue{std::move(*bytes), std::move(*catalogue)};
}

std::optional<LoadedCatalogue> LoadUserCatalogue(const std::vector<std::string>& folders,
                                                 const LanguageEnvironment& environment) {
  // The choice rests on the file being there; if it then fails to load, no other candidate is
  // tried.
  const std::optional<std::string> path = ChooseCatalogueFile(folders, environment);
  if (!path) return std::nullopt;
  return LoadCatalogueFile(*path);
}

void UseUserCatalogue() {
  // Static because the translator receives a pointer into it, which has to stay valid after this
  // function returns.
  static std::optional<LoadedCatalogue> loaded;
  loaded = LoadUserCatalogue(CatalogueFolders(), LanguageEnvironmentOfProcess());
  UseTranslator(loaded ? &loaded->catalogue : nullptr);
}

std::vector<std::string> CatalogueFolders() {
  std::vector<std::string> folders{ORSEL_INSTALLED_LOCALE_DIR};
  char path[PATH_MAX];
  // readlink adds no NUL, hence the explicit length below; on failure program is empty and only
  // the installed folder remains.
  const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
  const std::string program(path, length > 0 ? static_cast<std::size_t>(length) : 0);
  const std::size_t folder = program.rfind('/');  // .../bin/orsel: its folder's parent holds share/
  if (folder != std::string::npos && folder > 0) {
    // For /opt/x/bin/orsel this finds the slash before bin and adds /opt/x/share/locale.
    const std::size_t parent = program.rfind('/', folder - 1);
    if (parent != std::string::npos) folders.push_back(program.substr(0, parent) + "/share/locale");
  }
  return folders;
}

}  // namespace orsel

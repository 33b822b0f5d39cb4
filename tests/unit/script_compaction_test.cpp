/*
 * Tests compact_script, which rewrites a script without comments and needless white space and
 * reports the line of anything it cannot read. Each table pairs a source with its exact compacted
 * text. The cases cover strings and template literals copied unchanged, the choice between a
 * regular expression and a division for each slash, spaces kept where two tokens would merge, and
 * line breaks kept where a statement boundary can depend on them.
 */
#include "scripts/script_compaction.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using lumera::scripts::compact_script;

struct Case {
  std::string source;
  std::string compacted;
};

void expect_compacted(const std::vector<Case>& cases) {
  // Stops at the first error, printing the source and the error message.
  for (const auto& [source, compacted] : cases) {
    const auto result = compact_script(source);
    ASSERT_FALSE(result.error) << source << "\n" << result.error->message;
    EXPECT_EQ(result.text, compacted) << source;
  }
}

TEST(ScriptCompaction, DropsCommentsAndWhiteSpaceBetweenTokens) {
  expect_compacted({
      {"", ""},
      {"  // only a comment\n/* and another */\n", ""},
      {"const a = 1; // the first\n  const b = a  /* the second */ ;\n", "const a=1;const b=a;"},
      {"if (a) {\n\tb(a, 2);\n}\n", "if(a){b(a,2);}"},
      {"const f = async (x) => { return await x ; } ;", "const f=async(x)=>{return await x;};"},
      {"for (const key of Object.keys(o)) if (key in o) delete o[key];",
       "for(const key of Object.keys(o))if(key in o)delete o[key];"},
      {"typeof x === 'string' && x instanceof Y", "typeof x==='string'&&x instanceof Y"},
      {"x = 'a' in o ? 0x1F : 1.5e-3", "x='a'in o?0x1F:1.5e-3"},
      {"class A { #p = 1; has(o) { return #p in o } }", "class A{#p=1;has(o){return #p in o}}"},
      {"a ?\?= b?.c ?? d", "a?\?=b?.c??d"},
  });
}

// Quotes, escaped quotes, comment-like text, a backslash before a line break and non-ASCII bytes
// inside strings all come through unchanged, so the reader must find the true end of each string.
TEST(ScriptCompaction, CopiesStringsByteForByte) {
  expect_compacted({
      {"open( 'https://example.com/a' ) ;", "open('https://example.com/a');"},
      {"s = \"/* not a comment */\" + '// nor this'", "s=\"/* not a comment */\"+'// nor this'"},
      {R"(say('it\'s', "a \"quote\"", 'back\\') ;)", R"(say('it\'s',"a \"quote\"",'back\\');)"},
      {"s = 'one \\\n  two' ;", "s='one \\\n  two';"},
      {"s = '  spaced  \\u2022  ' ;", "s='  spaced  \\u2022  ';"},
      {"s = '\xE2\x80\xA2 and \xE2\x80\xA8' ;", "s='\xE2\x80\xA2 and \xE2\x80\xA8';"},
  });
}

// A template literal is copied whole, spaces, line breaks and comments inside its substitutions
// included; to find its end the reader must track nested braces, strings, inner templates and a
// regular expression holding a }, while an escaped backquote or \${ ends nothing.
TEST(ScriptCompaction, CopiesTemplateLiteralsWithTheirSubstitutions) {
  expect_compacted({
      {"s = `a  ${ b }  c` ;", "s=`a  ${ b }  c`;"},
      {"s = `${ { k: '}' }.k } and ${ `in ${ \"`\" } ner` }` ;",
       "s=`${ { k: '}' }.k } and ${ `in ${ \"`\" } ner` }`;"},
      {"s = `// not ${ a /* kept */ } a comment` ;", "s=`// not ${ a /* kept */ } a comment`;"},
      {"css = `\n  a { color: red; }\n  b { }\n` ;", "css=`\n  a { color: red; }\n  b { }\n`;"},
      {"s = `\\` and \\${ not a substitution`", "s=`\\` and \\${ not a substitution`"},
      {"s = `${ /}/.source }`", "s=`${ /}/.source }`"},
  });
}

// A slash opens a regular expression where an operand is expected, after (, =, ?, :, {, [, a
// comma, return, typeof or a block's closing }, and is a division after an operand such as a name,
// a number, ), ], ++, a string or template, or a member named like a keyword.
TEST(ScriptCompaction, ReadsSlashesAsRegularExpressionsOrDivisions) {
  expect_compacted({
      // Regular expressions: where an operand is expected.
      {"s.split( /[/ ]+/ )", "s.split(/[/ ]+/)"},
      {"x = / a b /g ;", "x=/ a b /g;"},
      {"ok = c ? / x/ : / y/", "ok=c?/ x/:/ y/"},
      {"o = { k: / x/ }", "o={k:/ x/}"},
      {"return / x\\/ y/.test(z)", "return/ x\\/ y/.test(z)"},
      {"typeof / x/", "typeof/ x/"},
      {"s.replace(/[.*+?^${}()|[\\]\\\\]/g, '\\\\$&')",
       "s.replace(/[.*+?^${}()|[\\]\\\\]/g,'\\\\$&')"},
      {"a = [ / x/ , /'/ ]", "a=[/ x/,/'/]"},
      {"if (a) {} / x/.test(b)", "if(a){}/ x/.test(b)"},
      // Divisions: after an operand.
      {"a = (b) / 2 / c", "a=(b)/2/c"},
      {"x = y / z / w, v = i++ / 2, u = arr[0] / n", "x=y/z/w,v=i++/2,u=arr[0]/n"},
      {"h = o.in / 2 + o.return / 3", "h=o.in/2+o.return/3"},
      {"n = 'a'.length / 2 + `b`.length / 3 + /c/.source.length / 4",
       "n='a'.length/2+`b`.length/3+/c/.source.length/4"},
      // A division followed by a regular expression must not become a comment.
      {"a = b / / x/.source.length", "a=b/ / x/.source.length"},
      {"a = b / /* c */ 2", "a=b/2"},
      {"g = /x/g in o", "g=/x/g in o"},
      {"r = /x/ instanceof RegExp", "r=/x/ instanceof RegExp"},
  });
}

// a + +b would otherwise become a++b and change its meaning, so a space stays between like signs,
// while a++ + b can safely become a+++b; a number before .toString keeps its space so the dot is
// not read as part of the number, and spaces also stay in < ! and -- >.
TEST(ScriptCompaction, KeepsSpacesWhereTokensWouldRunTogether) {
  expect_compacted({
      {"a + +b", "a+ +b"},
      {"a - -b", "a- -b"},
      {"a + ++b", "a+ ++b"},
      {"a - --b", "a- --b"},
      {"a++ + b", "a+++b"},
      {"a-- - b", "a---b"},
      {"a = 1 .toString()", "a=1 .toString()"},
      {"a = 1. .toString()", "a=1. .toString()"},
      {"a = b ? .5 : 1", "a=b?.5:1"},
      {"a < !b", "a< !b"},
      {"a-- > b", "a-- >b"},
      {"x = a\t=== b", "x=a===b"},
  });
}

// A break is kept after return, break, continue and throw, and before a line that starts with (,
// [, a backquote, ++, --, let, +, ! or {, or with a regular expression even after a semicolon; a
// comment spanning lines counts as one break.
TEST(ScriptCompaction, KeepsTheLineBreaksThatStatementsDependOn) {
  expect_compacted({
      {"return\nx", "return\nx"},
      {"function f() {\n  return\n}", "function f(){return\n}"},
      {"for (;;) {\n  break\n  continue\n}", "for(;;){break\ncontinue\n}"},
      {"throw\nnew Error()", "throw\nnew Error()"},
      {"a = b\n(c || d).e()", "a=b\n(c||d).e()"},
      {"a = b\n[c, d].forEach(f)", "a=b\n[c,d].forEach(f)"},
      {"a = b\n`t`", "a=b\n`t`"},
      {"a = b\n++c", "a=b\n++c"},
      {"a = b\n--c", "a=b\n--c"},
      {"let a = 1\nlet b = 2", "let a=1\nlet b=2"},
      {"a = b\n+c", "a=b\n+c"},
      {"a = b\n!c", "a=b\n!c"},
      {"const f = function () {}\nf()", "const f=function(){}\nf()"},
      {"let x\n{ y() }", "let x\n{y()}"},
      {"a = b /* a comment\nover two lines */ c()", "a=b\nc()"},
      {"a = b;\n/x/.test(s)", "a=b;\n/x/.test(s)"},
  });
}

// A break goes when the line before ends in a comma, ( or an operator, or the next line starts
// with a dot, ?., ?, : or &&; breaks before else and before a bracketed item in an argument or
// array list stay, and a break between a number and a dot becomes a space.
TEST(ScriptCompaction, DropsLineBreaksThatCannotMatter) {
  expect_compacted({
      {"f(a,\n  b\n)", "f(a,b)"},
      {"const o = {\n  a: 1,\n  b: [\n    2,\n  ],\n}\n", "const o={a:1,b:[2,],}"},
      {"if (x) {\n  y()\n}\nelse\n  z()", "if(x){y()}\nelse\nz()"},
      {"a\n  .b()\n  ?.c()", "a.b()?.c()"},
      {"x = a\n  ? b\n  : c\n  && d", "x=a?b:c&&d"},
      {"x =\n  y +\n  z;\nw()", "x=y+z;w()"},
      {"a(\n  [1],\n  (b),\n)", "a(\n[1],\n(b),)"},
      {"x = [\n  [1],\n  {a: 2},\n]", "x=[\n[1],{a:2},]"},
      {"n = 1\n.toString()", "n=1 .toString()"},
  });
}

// Each failure gives the line, counted from 1, where the unreadable token starts, together with a
// non-empty message and empty text: an unclosed string or comment is reported at its opening line,
// a template at the line where it opens, and a regular expression cut short by a line end at its
// own line; a stray # and a non-ASCII byte sequence between tokens are refused too.
TEST(ScriptCompaction, RefusesWhatItCannotReadWithTheLine) {
  const std::vector<std::pair<std::string, std::size_t>> cases = {
      {"a = 1;\nb = 'never closed;\nc = 2;", 2},
      {"a = 1;\nb = \"closed on the next line\n\";", 2},
      {"a = 1;\n/* never closed\n\nb = 2;", 2},
      {"a = 1;\n\nb = /never closed\n;", 3},
      {"a = 1;\nb = /[/]\\/;", 2},
      {"a = `never ${ closed }\n\n", 1},
      {"a = `${ b ", 1},
      {"a = 1;\nb = c # d;", 2},
      {"a = 1;\nb\xC2\xA0= 2;", 2},
  };
  for (const auto& [source, line] : cases) {
    const auto result = compact_script(source);
    ASSERT_TRUE(result.error) << source;
    EXPECT_EQ(result.error->line, line) << source << "\n" << result.error->message;
    EXPECT_FALSE(result.error->message.empty());
    // No partial output is returned on failure.
    EXPECT_TRUE(result.text.empty()) << source;
  }
}

}  // namespace

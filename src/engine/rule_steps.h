#pragma once

#include "program_code.h"

#include <cstddef>
#include <vector>

namespace zendrell {

// The evaluation of one rule, strictly from left to right. The scan cycle
// runs it on the live points; the rule check runs the very same steps on what
// can be known without running. `Steps` provides:
//
//   Value                       the running value
//   Value begin()               a rule begins: LineDone is cleared, the value is on
//   bool done()                 LineDone
//   void beginStep()            at the start of every evaluation step
//   void finish()               LineDone := true
//   Value andInput(v, token, at), andNotInput(...)
//                               "v and input N", "v and not input N": N is read only while v is on
//   Value orInput(v, token, at), orNotInput(...)
//                               "v or input N", "v or not input N": N is read only while v is off
//   void drive(token, at, v)    "out M"
//   void notBeforeOut(at)       "not out": the rule ends after this step, driving nothing
//   void stuck(at)              no step takes the token at `at`: the rule cannot advance
//
// `at` is the token's index, which may lie past the last token (the empty text).
template <class Steps>
void evaluateRule(const std::vector<Token>& tokens, Steps& s)
{
    static const Token empty;
    const std::size_t size = tokens.size();
    auto at = [&](std::size_t pos) -> const Token& { return pos < size ? tokens[pos] : empty; };

    auto v = s.begin();
    std::size_t pos = 0;
    while (!s.done()) {
        s.beginStep();
        bool matched = false;
        if (at(pos).semicolon) {
            s.finish();
            matched = true;
        }
        if (at(pos).kind == Token::Not) {
            const bool outFollows = at(pos + 1).kind == Token::Out;
            v = s.andNotInput(v, at(pos + 2), pos + 2);
            pos += 3;
            if (outFollows)
                s.notBeforeOut(pos - 2);
            matched = true;
        }
        if (at(pos).kind == Token::Input) {
            v = s.andInput(v, at(pos + 1), pos + 1);
            pos += 2;
            matched = true;
        }
        if (at(pos).kind == Token::Or) {
            if (at(pos + 1).kind == Token::Not) {
                v = s.orNotInput(v, at(pos + 3), pos + 3);
                pos += 4;
            } else {
                v = s.orInput(v, at(pos + 2), pos + 2);
                pos += 3;
            }
            matched = true;
        }
        if (at(pos).kind == Token::And) {
            if (at(pos + 1).kind == Token::Not) {
                v = s.andNotInput(v, at(pos + 3), pos + 3);
                pos += 4;
            } else {
                v = s.andInput(v, at(pos + 2), pos + 2);
                pos += 3;
            }
            matched = true;
        }
        if (at(pos).kind == Token::Out) {
            s.drive(at(pos + 1), pos + 1, v);
            pos += 2;
            s.finish();
            matched = true;
        }
        // A stray token, or the end of the tokens without "out", can never
        // advance: the rule ends here without driving an output.
        if (!matched)
            s.stuck(pos);
    }
}

} // namespace zendrell

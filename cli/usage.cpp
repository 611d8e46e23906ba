#include "cli/usage.h"

namespace tokiro::cli {

const std::string_view usage = R"(ときろ：ディスクの容量を何が使っているかを調べる

使い方:
  tokiro
      ウィンドウを開く。ディスク全体・ホーム・選んだフォルダを調べて、
      種類別・フォルダ別・前の記録との差を見せる
  tokiro FOLDER
      ウィンドウを開いて、すぐに FOLDER を調べる
  tokiro FILE.json
      ncdu か gdu が書き出した JSON（ncdu -o、gdu -o）をウィンドウで開く
  tokiro --scan FOLDER [--save-test] [--bytes] [-q]
      FOLDER を調べて、合計・読めなかった数・最後に見た場所を一行で出す。
      --save-test を付けると、一時的な場所に記録を残して開き直し、
      その大きさと時間も出す。--bytes を付けると、合計のバイト数・
      読めなかった数・項目の数・フォルダの数を、タブで区切った一行で出す。
      標準エラーが端末なら途中の様子を出す。-q で出さない
  tokiro --export FOLDER FILE [-q]
      FOLDER を調べて、ncdu の JSON の形で FILE に書く（FILE が - なら標準出力）。
      標準エラーが端末なら途中の様子を出す。-q で出さない
  tokiro --import FILE.json [--bytes]
      ncdu か gdu が書き出した JSON を、ウィンドウを開かずに記録に残して、
      合計・読めなかった数・記録した場所を一行で出す（--bytes は --scan と同じ。
      数えていない項目とフォルダの数は -）
  tokiro --snapshot FOLDER PNG [--folders] [--light]
      FOLDER を調べて画面の外でウィンドウを描き、1120×780 の PNG に書く。
      --folders でフォルダのタブ、--light で明るい見た目。ディスプレイはいらない
  tokiro --make-icon FOLDER
      アプリのアイコンを 16〜1024 ピクセルの十枚の PNG にして FOLDER に書く
  tokiro --self-test
      ゴミ箱の守り・記録・輪のグラフの決まりを試し、全部通れば 0 で終わる
  tokiro --help
      この説明を出す（-h でも同じ）
  tokiro --version
      版を出す（-V でも同じ）

語の組み合わせ:
  --self-test はどこにあっても一番に効く。そのあとは --scan、--snapshot、
  --make-icon、--export、--import の順に、最初に当てはまった一つだけが動く。
  モードの語のすぐ後ろの語は、--help でもそのモードの引数になる。
  --help と --version はどのモードも当てはまらないときに効き、両方あれば --help。
  ほかの語だけならウィンドウが開く。わからない語があれば、標準エラーにそう出す。

終了ステータス:
  0 はうまくいったとき。1 は調べられなかった、読み込めなかった、
  試験が通らなかった、標準出力に書けなかった、ディスプレイがないとき。
  うまくいかなかったわけは標準エラーに出す。
)";

std::string versionLine() {
    return std::string("ときろ ") + TOKIRO_VERSION;
}

} // namespace tokiro::cli

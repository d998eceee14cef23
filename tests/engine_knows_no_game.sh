#!/usr/bin/env bash
# Fails when engine/ names anything of the game: a scene, a component, a store key, the product, or a
# figure kind, picture or sound the game registers. The names are read from game/ and scenes/ on each
# run, so a new one is checked without an edit here. Comments may mention what they like; code and
# its strings may not.
set -euo pipefail
[ $# -eq 1 ] || { echo "engine_knows_no_game: give the source directory"; exit 2; }
cd "$1"
exec perl -e '
use strict; use warnings;

sub sources { return sort split /\n/, `find @_ -name "*.h" -o -name "*.cpp"`; }
sub slurp { open(my $h, "<", $_[0]) or die "$_[0]: $!"; local $/; return <$h>; }
sub literals { my @s; push @s, $1 while $_[0] =~ /"((?:\\.|[^"\\])*)"/g; return @s; }
# Comments blanked (newlines kept, so line numbers hold); string literals left as they are.
sub code {
  my $t = shift;
  $t =~ s{("(?:\\.|[^"\\\n])*")|//[^\n]*|/\*.*?\*/}{ defined $1 ? $1 : ($& =~ tr/\n//cdr) }gse;
  return $t;
}

my (%quoted, %words);
$quoted{$_} = "scene" for qw(Entry WhatsNew Menu Game Finish);
for my $file (sources("game")) {
  $words{$1} = "component" if $file =~ m{([^/]+)\.h$};
  my $text = code(slurp($file));
  # Store keys: what the named key constants hold, what goes straight to the store, and the
  # store'\''s "Owner - Name" and "Owner : Name" shapes wherever they stand.
  while ($text =~ /\w*(?:Key|Keys|Prefix)\s*(?:\[[^\]]*\])?\s*=\s*([^;]*);/g) { $quoted{$_} = "store key" for literals($1); }
  while ($text =~ /prefs\(?\)?\.(?:get|set|has|delete)\w*\(\s*"((?:\\.|[^"\\])*)"/g) { $quoted{$1} = "store key"; }
  for (literals($text)) { $quoted{$_} = "store key" if /^[A-Z][\w ]*(?: - | : )\S/; }
}
for my $file (glob("scenes/content*.cpp")) {
  $quoted{$_} = "content name" for literals(code(slurp($file)) =~ s/^#include[^\n]*//mgr);
}
delete $quoted{""};

my $found = 0;
for my $file (sources("engine")) {
  my $raw = slurp($file);
  my @lines = split /\n/, code($raw), -1;
  my @rawLines = split /\n/, $raw, -1;
  for my $i (0 .. $#lines) {
    my $line = $lines[$i];
    my @hits;
    for my $s (literals($line)) { push @hits, "$quoted{$s} \"$s\"" if exists $quoted{$s}; }
    while ($line =~ /\b([A-Za-z_]\w*)\b/g) { push @hits, "$words{$1} $1" if exists $words{$1}; }
    push @hits, "product name" if $rawLines[$i] =~ /hall[ _-]?pass/i;
    next unless @hits;
    my %seen; @hits = grep { !$seen{$_}++ } @hits;
    print "$file:", $i + 1, ": names the game'\''s ", join(", ", @hits), "\n";
    $found = 1;
  }
}
printf "engine_knows_no_game: %d quoted names and %d identifiers checked\n", scalar(keys %quoted), scalar(keys %words) unless $found;
exit $found;
'

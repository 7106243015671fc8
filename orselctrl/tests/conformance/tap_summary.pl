#!/usr/bin/perl
# Reads a TAP stream with TAP::Parser, the parser prove runs, and prints
# what it found, one tab-separated line each, for the conformance test:
#   version V | plan N | ok|not_ok|skip NUMBER DESCRIPTION | yaml KEY VALUE
#   | bailout REASON | parse_error TEXT
use strict;
use warnings;
use TAP::Parser;

my $file = shift or die "usage: tap_summary.pl FILE\n";
open my $in, '<', $file or die "tap_summary.pl: $file: $!\n";
my $tap = do { local $/; <$in> };
close $in;

exit 0 if $tap eq "";
my $parser = TAP::Parser->new({ tap => $tap });
while (my $result = $parser->next) {
  if ($result->is_version) {
    my ($version) = $result->as_string =~ /(\d+)\s*$/;
    print "version\t$version\n";
  } elsif ($result->is_plan) {
    print "plan\t", $result->tests_planned, "\n";
  } elsif ($result->is_test) {
    my $kind = $result->has_skip ? 'skip' : $result->is_actual_ok ? 'ok' : 'not_ok';
    (my $description = $result->description) =~ s/^- //;
    print join("\t", $kind, $result->number, $description), "\n";
  } elsif ($result->is_yaml) {
    my $data = $result->data;
    for my $key (sort keys %$data) {
      print join("\t", 'yaml', $key, $data->{$key}), "\n";
    }
  } elsif ($result->is_bailout) {
    print "bailout\t", $result->explanation, "\n";
  }
}
for my $error ($parser->parse_errors) {
  print "parse_error\t$error\n";
}

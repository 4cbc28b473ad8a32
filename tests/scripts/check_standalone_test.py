#!/usr/bin/env python3
"""scripts/check-standalone against a stand-in for clang-check that crashes in the middle of a batch:
every file of such a batch is parsed again on its own, and a file that fails alone is still named.

    check_standalone_test.py SCRIPT
"""

import glob
import json
import os
import subprocess
import sys
import tempfile
import unittest

SCRIPT = None

# Parses nothing: logs the files of each run, fails a file named in FAKE_BAD when it runs alone, and
# in a run of several files names the first as failed and then dies by a signal, as a crashing
# parser does.
FAKE = r'''#!PYTHON
import os, signal, sys
files = sys.argv[3:]
with open(os.environ['FAKE_LOG'], 'a') as log:
    log.write(' '.join(files) + '\n')
bad = os.environ.get('FAKE_BAD', '')
if len(files) > 1:
    sys.stderr.write('Error while processing %s.\n' % files[0])
    sys.stderr.flush()
    os.kill(os.getpid(), signal.SIGSEGV)
if bad and files[0].endswith(bad):
    sys.stderr.write('%s:1:1: error: something is missing\nError while processing %s.\n' % (files[0], files[0]))
    sys.exit(1)
'''


class CrashedBatch(unittest.TestCase):
    def setUp(self):
        self.work = tempfile.TemporaryDirectory()
        tree = os.path.realpath(os.path.join(os.path.dirname(os.path.abspath(SCRIPT)), '..'))
        # Sources of the tree itself: the check takes only files of the tree it belongs to.
        self.sources = sorted(os.path.relpath(f, tree) for f in glob.glob(os.path.join(tree, 'common', '*.cpp')))[:7]
        self.assertGreaterEqual(len(self.sources), 7)
        self.build = os.path.join(self.work.name, 'build')
        os.mkdir(self.build)
        with open(os.path.join(self.build, 'compile_commands.json'), 'w') as out:
            json.dump([{'directory': self.build, 'file': os.path.join(tree, s),
                        'command': 'c++ -I%s -std=c++20 -c %s' % (tree, os.path.join(tree, s))}
                       for s in self.sources], out)
        self.fake = os.path.join(self.work.name, 'clang-check')
        with open(self.fake, 'w') as out:
            out.write(FAKE.replace('PYTHON', sys.executable, 1))
        os.chmod(self.fake, 0o755)
        self.log = os.path.join(self.work.name, 'log')

    def tearDown(self):
        self.work.cleanup()

    def check(self, bad=''):
        env = dict(os.environ, FAKE_LOG=self.log, FAKE_BAD=bad)
        # One job: three batches for the seven files, so each batch holds more than one.
        p = subprocess.run([sys.executable, SCRIPT, '-j1', '--no-pch', '--all', '--clang-check', self.fake, self.build,
                            *self.sources], capture_output=True, text=True, env=env)
        with open(self.log) as log:
            runs = [line.split() for line in log.read().split('\n') if line]
        alone = {os.path.basename(r[0]) for r in runs if len(r) == 1}
        return p, runs, alone

    def test_each_file_of_a_crashed_batch_is_parsed_alone(self):
        p, runs, alone = self.check()
        self.assertEqual(p.returncode, 0, p.stdout + p.stderr)
        self.assertTrue(any(len(r) > 1 for r in runs), runs)
        self.assertEqual(alone, {os.path.basename(s) for s in self.sources}, runs)

    def test_a_file_that_fails_alone_after_a_crash_is_named(self):
        # The last source stands last in its batch: the crash came before the parser reached it.
        last = self.sources[-1]
        p, _, alone = self.check(bad=os.path.basename(last))
        self.assertEqual(p.returncode, 1, p.stdout + p.stderr)
        self.assertIn('%s does not compile on its own' % last, p.stdout)
        self.assertIn(os.path.basename(last), alone)


if __name__ == '__main__':
    SCRIPT = os.path.abspath(sys.argv.pop(1))
    unittest.main()

#!/usr/bin/env node
// Drives zorvathan-uci with a standard UCI client library (npm's node-uci) the way a GUI does
// and prints the whole conversation with the time of every line, then how long each command
// took to be answered: "stop" during "go infinite", "go depth 8", "go nodes 10000", "isready"
// during a search and "quit" during a search.
//
//   npm install --prefix /some/dir node-uci@1.3.4
//   NODE_PATH=/some/dir/node_modules node bench/uci_client.js [path to zorvathan-uci]
//
// Exits non-zero when an answer took longer than LIMIT_MS (default 50) or never came.
'use strict'
const path = require('path')
const { Engine } = require('node-uci')

const binary = process.argv[2] || path.join(__dirname, '..', 'build', 'engine', 'zorvathan-uci')
const limitMs = Number(process.env.LIMIT_MS || 50)
const start = process.hrtime.bigint()
const now = () => Number(process.hrtime.bigint() - start) / 1e6
const stamp = t => t.toFixed(1).padStart(9)

// Every line that goes out or comes back after the handshake, with its time.
function record(engine) {
  const write = engine.write.bind(engine)
  engine.write = command => {
    console.log(`${stamp(now())} ms  > ${command}`)
    write(command)
  }
  let backlog = ''
  engine.proc.stdout.on('data', chunk => {
    backlog += chunk
    let n
    while ((n = backlog.indexOf('\n')) >= 0) {
      console.log(`${stamp(now())} ms  < ${backlog.slice(0, n).trim()}`)
      backlog = backlog.slice(n + 1)
    }
  })
}

const delay = ms => new Promise(resolve => setTimeout(resolve, ms))

async function main() {
  const results = []
  const measure = (what, since) => results.push({ what, ms: now() - since })

  const engine = new Engine(binary)
  await engine.init()
  console.log(`${engine.id.name}, options: ${[...engine.options.keys()].join(', ')}`)
  record(engine)
  await engine.isready()
  await engine.position('startpos', ['e2e4', 'e7e5'])

  // go infinite, then stop after a while: the best move only comes on "stop".
  const infinite = engine.goInfinite({})
  let sawBestmoveEarly = false
  infinite.on('data', d => {
    if (d && d.bestmove) sawBestmoveEarly = true
  })
  await delay(500)
  if (sawBestmoveEarly) results.push({ what: 'go infinite answered before stop', ms: Infinity })
  const stopped = engine.stop()
  const stopAt = now()
  await stopped
  measure('stop during go infinite -> bestmove', stopAt)

  let at = now()
  let result = await engine.go({ depth: 8 })
  measure(`go depth 8 -> bestmove ${result.bestmove}`, at)
  at = now()
  result = await engine.go({ nodes: 10000 })
  measure(`go nodes 10000 -> bestmove ${result.bestmove}`, at)

  // isready while a long clock search runs, then stop it.
  const long = engine.go({ wtime: 3600000, btime: 3600000, movestogo: 1 })
  await delay(300)
  at = now()
  await engine.isready()
  measure('isready during go wtime 3600000 -> readyok', at)
  engine.write('stop')
  await long

  // quit while an infinite search runs.
  engine.goInfinite({})
  await delay(300)
  at = now()
  await engine.quit()
  measure('quit during go infinite -> process ended', at)

  console.log('')
  let ok = true
  for (const r of results) {
    const within = r.ms <= limitMs
    ok = ok && within
    console.log(`${within ? 'ok  ' : 'SLOW'} ${r.ms.toFixed(1).padStart(7)} ms  ${r.what}`)
  }
  process.exit(ok ? 0 : 1)
}

main().catch(error => {
  console.error(error)
  process.exit(2)
})

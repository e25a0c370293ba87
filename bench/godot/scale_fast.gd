# The scale workload as a performance-minded Godot 3 developer would write it: the same level
# as scale.gd (same families, walk distances, steps, cooldowns, shot speeds and lifetimes, the
# same arrival and warm-up frames), but one manager script over arrays instead of a node and a
# script per enemy and per shot. Enemies and shots are areas of the physics server itself (no
# nodes), moved by the manager; shots come from a pool and go back to it; the soldier's area
# reports the shots that reach him through the server's monitor callback; sparks and
# explosions are timers in an array.
#   TRINCHERA_N=1000 godot3-server --path bench/godot -s scale_fast.gd --fixed-fps 60
extends SceneTree

const W = preload("res://workload.gd")

var frames = 0
var measured = 0
var started = 0
var measure_frames = 300
var enemies = 0
var space
var soldier_x = 0.0

# Enemies, by index.
var e_area = []
var e_x = PoolRealArray()
var e_yaw = PoolRealArray()  # radians about y
var e_walk = PoolRealArray()
var e_step = PoolRealArray()
var e_cooldown = PoolRealArray()
var e_kind = PoolIntArray()
var e_animated = PoolByteArray()
var e_cannon = PoolByteArray()
var e_poder = PoolByteArray()
var e_tiempopoder = PoolRealArray()
var e_izq = PoolByteArray()
var e_disparanim = PoolByteArray()
var e_tiempodispara = PoolRealArray()
var e_corre = PoolByteArray()
var e_dispara = PoolByteArray()
var e_barrel = []  # a cannon's barrel rotation (Quat), in world space
var e_count = 0

# Shots: a pool of server areas; `s_live` lists the shots in flight.
var s_area = []
var s_pos = PoolVector3Array()
var s_move = PoolVector3Array()
var s_speed = PoolRealArray()
var s_life = PoolRealArray()
var s_age = PoolRealArray()
var s_free = []
var s_live = []
var s_by_rid = {}
var s_hit = {}  # shots that reached the soldier this step, ended at the next
var sphere
var sparks = PoolRealArray()  # time left of each spark and explosion

var box_soldier
var box_cannon

func _initialize():
	enemies = int(OS.get_environment("TRINCHERA_N"))
	if OS.get_environment("TRINCHERA_FRAMES") != "":
		measure_frames = int(OS.get_environment("TRINCHERA_FRAMES"))
	space = root.get_world().space
	sphere = PhysicsServer.shape_create(PhysicsServer.SHAPE_SPHERE)
	PhysicsServer.shape_set_data(sphere, 0.2)
	box_soldier = PhysicsServer.shape_create(PhysicsServer.SHAPE_BOX)
	PhysicsServer.shape_set_data(box_soldier, Vector3(0.4, 1.0, 0.4))
	box_cannon = PhysicsServer.shape_create(PhysicsServer.SHAPE_BOX)
	PhysicsServer.shape_set_data(box_cannon, Vector3(0.7, 0.9, 0.7))
	var capsule = PhysicsServer.shape_create(PhysicsServer.SHAPE_CAPSULE)
	PhysicsServer.shape_set_data(capsule, {"radius": 0.4, "height": 1.0})
	var soldier = PhysicsServer.area_create()
	PhysicsServer.area_set_space(soldier, space)
	PhysicsServer.area_add_shape(soldier, capsule, Transform(Basis(Vector3.RIGHT, PI / 2), Vector3(0, 0.9, 0)))
	PhysicsServer.area_set_collision_layer(soldier, W.LAYER_PLAYER)
	PhysicsServer.area_set_collision_mask(soldier, W.LAYER_ENEMY_SHOT)
	PhysicsServer.area_set_monitorable(soldier, true)
	PhysicsServer.area_set_area_monitor_callback(soldier, self, "_on_soldier_area")
	PhysicsServer.area_set_transform(soldier, Transform())

func _on_soldier_area(status, rid, _instance, _area_shape, _self_shape):
	if status == PhysicsServer.AREA_BODY_ADDED and s_by_rid.has(rid.get_id()):
		s_hit[s_by_rid[rid.get_id()]] = true

func spawn_until(frame):
	var until = enemies * frame / W.SPAWN_FRAMES
	while e_count < until:
		add_enemy(e_count)

func add_enemy(i):
	var f = W.FAMILIES[i % W.FAMILIES.size()]
	var cannon = f[0] < 0
	var a = PhysicsServer.area_create()
	PhysicsServer.area_set_space(a, space)
	var extents_y = 0.9 if cannon else 1.0
	PhysicsServer.area_add_shape(a, box_cannon if cannon else box_soldier, Transform(Basis(), Vector3(0, extents_y, 0)))
	PhysicsServer.area_set_collision_layer(a, W.LAYER_ENEMY)
	PhysicsServer.area_set_collision_mask(a, W.LAYER_PLAYER_SHOT)
	var x = W.FIRST_X - W.SPACING * i
	PhysicsServer.area_set_transform(a, Transform(Basis(Vector3.UP, -PI / 2), Vector3(x, 0, 0)))
	e_area.append(a)
	e_x.append(x)
	e_yaw.append(-PI / 2)
	e_walk.append(f[0])
	e_step.append(f[1])
	e_cooldown.append(f[2])
	e_kind.append(f[3])
	e_animated.append(1 if i % W.FAMILIES.size() < W.ANIMATED_MEMBERS else 0)
	e_cannon.append(1 if cannon else 0)
	e_poder.append(0)
	e_tiempopoder.append(0.0)
	e_izq.append(0)
	e_disparanim.append(0)
	e_tiempodispara.append(0.0)
	e_corre.append(0)
	e_dispara.append(0)
	e_barrel.append(Basis(Vector3.UP, -PI / 2).get_rotation_quat())
	e_count += 1

func take_shot():
	if s_free.empty():
		var a = PhysicsServer.area_create()
		PhysicsServer.area_add_shape(a, sphere)
		PhysicsServer.area_set_collision_layer(a, W.LAYER_ENEMY_SHOT)
		PhysicsServer.area_set_collision_mask(a, W.LAYER_PLAYER | 2 | 1)
		PhysicsServer.area_set_monitorable(a, true)
		s_by_rid[a.get_id()] = s_area.size()
		s_area.append(a)
		s_pos.append(Vector3.ZERO)
		s_move.append(Vector3.ZERO)
		s_speed.append(0.0)
		s_life.append(0.0)
		s_age.append(0.0)
		return s_area.size() - 1
	return s_free.pop_back()

func fire(i, origin, move):
	var s = take_shot()
	var kind = e_kind[i]
	s_pos[s] = origin
	s_move[s] = move
	s_speed[s] = W.SHOT_SPEED[kind]
	s_life[s] = W.SHOT_LIFETIME[kind]
	s_age[s] = 0.0
	PhysicsServer.area_set_transform(s_area[s], Transform(Basis(), origin))
	PhysicsServer.area_set_space(s_area[s], space)
	s_live.append(s)

func end_shot(s):
	PhysicsServer.area_set_space(s_area[s], RID())
	s_free.append(s)
	sparks.append(0.15)

func update_enemies(delta):
	for i in range(e_count):
		var yaw = e_yaw[i]
		var basis = Basis(Vector3.UP, yaw)
		var x = e_x[i]
		var muzzle_origin
		var muzzle_z
		if e_cannon[i]:
			# The barrel turns towards the mark 30 units in front of the cannon.
			var barrel_origin = Vector3(x, 0.3, 0)
			var mark = Vector3(x, 0, 0) + basis.xform(Vector3(0, 0.3, -30))
			var d = barrel_origin - mark
			var q = e_barrel[i]
			if d.length_squared() != 0.0:
				var look = Transform().looking_at(-d, Vector3.UP).basis.get_rotation_quat()
				q = q.slerp(look, min(1.0, 2.0 * delta))
				e_barrel[i] = q
			var barrel = Basis(q)
			muzzle_origin = barrel_origin + barrel.xform(Vector3(0, 0, -1.2))
			muzzle_z = -barrel.z
		if e_poder[i]:
			e_tiempopoder[i] += delta
			if e_tiempopoder[i] > e_cooldown[i]:
				e_tiempopoder[i] = 0.0
				e_poder[i] = 0
		if e_disparanim[i]:
			e_tiempodispara[i] += delta
			if e_tiempodispara[i] > 1.0 and e_animated[i]:
				e_dispara[i] = 0
			if e_tiempodispara[i] > 2.0:
				e_tiempodispara[i] = 0.0
				e_disparanim[i] = 0
		var corriendo = false
		if not e_cannon[i]:
			var walk = e_walk[i]
			var moved = false
			corriendo = x < soldier_x - walk
			if corriendo:
				x += e_step[i]
				moved = true
			if e_animated[i]:
				e_corre[i] = 1 if corriendo else 0
			corriendo = x > soldier_x + walk
			if corriendo:
				x -= e_step[i]
				moved = true
			if e_animated[i]:
				e_corre[i] = 1 if corriendo else 0
			var turned = false
			if x < soldier_x and not e_izq[i]:
				yaw += PI
				e_izq[i] = 1
				turned = true
			if x > soldier_x and e_izq[i]:
				yaw += PI
				e_izq[i] = 0
				turned = true
			if moved or turned:
				e_x[i] = x
				e_yaw[i] = yaw
				basis = Basis(Vector3.UP, yaw)
				PhysicsServer.area_set_transform(e_area[i], Transform(basis, Vector3(x, 0, 0)))
			muzzle_origin = Vector3(x, 0, 0) + basis.xform(Vector3(0, 0.3, 0.7))
			muzzle_z = basis.z
		if not e_poder[i] and not corriendo:
			fire(i, muzzle_origin + basis.z.normalized(), muzzle_z.normalized())
			e_poder[i] = 1
			e_disparanim[i] = 1
			if e_animated[i]:
				e_dispara[i] = 1
				e_corre[i] = 0

func update_shots(delta):
	var still = []
	for s in s_live:
		if s_hit.has(s):
			end_shot(s)
			continue
		var age = s_age[s] + delta
		s_age[s] = age
		if age >= s_life[s]:
			end_shot(s)
			continue
		var p = s_pos[s] + s_move[s] * (s_speed[s] * delta)
		s_pos[s] = p
		PhysicsServer.area_set_transform(s_area[s], Transform(Basis(), p))
		still.append(s)
	s_live = still
	for _s in s_hit:
		sparks.append(0.6)  # the soldier's explosion
	s_hit.clear()

func update_sparks(delta):
	var left = PoolRealArray()
	for t in sparks:
		t -= delta
		if t >= 0.0:
			left.append(t)
	sparks = left

func _iteration(delta):
	update_sparks(delta)
	update_enemies(delta)
	update_shots(delta)
	return false

func _idle(_delta):
	frames += 1
	if frames <= W.SPAWN_FRAMES:
		spawn_until(frames)
	if frames == W.SPAWN_FRAMES + W.WARMUP_FRAMES:
		started = OS.get_ticks_usec()
	elif frames > W.SPAWN_FRAMES + W.WARMUP_FRAMES:
		measured += 1
		if measured == measure_frames:
			var ms = (OS.get_ticks_usec() - started) / 1000.0 / measure_frames
			print("godot-fast enemies=%d ms_per_frame=%f shots=%d sparks=%d" % [enemies, ms, s_live.size(), sparks.size()])
			quit()
	return false
